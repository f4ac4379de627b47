#include "platform/uikit/MotionEffect.h"

#include "platform/runtime/Class.h"

namespace UIKit {

void registerMotionEffectClasses()
{
    Runtime::registerClass<MotionEffect>({.factory = Runtime::factoryOf<MotionEffect>()});
    Runtime::registerClass<InterpolatingMotionEffect>(
        {.factory = Runtime::factoryOf<InterpolatingMotionEffect>()});
    Runtime::registerClass<MotionEffectGroup>({.factory = Runtime::factoryOf<MotionEffectGroup>()});
}

} // namespace UIKit
