// One server alert: a short message with an optional link, shown as a banner on the catalogue
// screen until the user opens or closes it (then it is read). Made from one entry of the
// alerts document, kept in the user defaults as part of a keyed archive under the class name
// "Alert" with the keys "backendId", "link", "text" and "userRead".
//
//     auto alert = Alert::alertWithData(entry);      // {"id": 3, "link": "...", "text": "..."}
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <string>

namespace Foundation {
class KeyedUnarchiver;
}

class Alert : public Foundation::Named<Alert, "Alert">, public Foundation::Coding {
public:
    Alert(int backendId, std::string link, std::string text, bool userRead = false);

    // initWithData: the integer value of "id" (0 when absent), "link" and "text" (empty when
    // absent); new alerts are unread.
    static std::shared_ptr<Alert> alertWithData(const Foundation::Value& entry);
    // initWithCoder: the four archive keys.
    static std::shared_ptr<Alert> alertWithCoder(Foundation::KeyedUnarchiver& coder);
    // Lets archives of alerts be read back (idempotent).
    static void registerForArchiving();

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

    int backendId() const { return m_backendId; }
    const std::string& link() const { return m_link; }
    const std::string& text() const { return m_text; }
    bool userRead() const { return m_userRead.load(); }
    void setUserRead(bool read) { m_userRead.store(read); }

private:
    const int m_backendId;
    const std::string m_link;
    const std::string m_text;
    std::atomic<bool> m_userRead;
};
