// A request delegate for tests: what it was told, in order ("fail", "cancel", "units",
// "undecodable"), with the last units and params it got.
#pragma once

#include "sdk/zorvelads/ZorvelAdRequestDelegate.h"

#include <string>
#include <vector>

namespace AdTesting {

struct Recorder : ZorvelAdRequestDelegate {
    std::vector<std::string> calls;
    std::optional<Units> units;
    Foundation::Dictionary params;
    void requestDidFail(const Foundation::Dictionary& given) override
    {
        calls.push_back("fail");
        params = given;
    }
    void requestDidCancel() override { calls.push_back("cancel"); }
    void requestSuccessful(const std::optional<Units>& given, const Foundation::Dictionary& p) override
    {
        calls.push_back(given ? "units" : "undecodable");
        units = given;
        params = p;
    }
};

} // namespace AdTesting
