// What an object implements to travel in a keyed archive: it writes its fields into the
// archiver under keys of its own (encodeObject, encodeInt, ...). Reading is the other half:
// the class registers a factory by its class name with KeyedUnarchiver, which builds the
// object from the same keys. The archive names the class by Object::className().
//
//     class Alert : public Foundation::Named<Alert, "Alert">, public Foundation::Coding {
//         void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;
//     };
#pragma once

namespace Foundation {

class KeyedArchiver;

class Coding {
public:
    virtual ~Coding() = default;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

} // namespace Foundation
