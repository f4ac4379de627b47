#include "libs/datastack/DataStackThreading.h"

#include "libs/datastack/ContextObservations.h"
#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStackContext.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Thread.h"

using Context = DataStackThreading::Context;

Context DataStackThreading::DS_contextForCurrentThread()
{
    if (Foundation::Thread::isMainThread())
        return DataStackContext::DS_defaultContext();
    auto thread = Foundation::Thread::current();
    Foundation::Dictionary& dictionary = thread->threadDictionary();
    if (const Foundation::Value* stored = dictionary.find(DataStackContextForThreadKey))
        if (auto context = stored->objectAs<CoreData::ManagedObjectContext>())
            return context;
    auto context = DataStackContext::DS_contextWithParent(DataStackContext::DS_defaultContext());
    dictionary.set(DataStackContextForThreadKey, Foundation::Value(context));
    std::weak_ptr<CoreData::ManagedObjectContext> weak = context;
    Dispatch::atEndOfCurrentWorkItem([weak] {
        auto& items = Foundation::Thread::current()->threadDictionary();
        auto context = weak.lock();
        if (const Foundation::Value* stored = items.find(DataStackContextForThreadKey);
            stored && context && stored->object() == context)
            items.remove(DataStackContextForThreadKey);
        if (context)
            DS::ContextObservations::removeAllOf(context.get());
    });
    return context;
}

void DataStackThreading::DS_resetContextForCurrentThread()
{
    auto context = DS_contextForCurrentThread();
    DS::performAndWait(context, [&] { context->reset(); });
}
