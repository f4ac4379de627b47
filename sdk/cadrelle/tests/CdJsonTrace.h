// A worker's error trace as one line for tables of cases: "code message" per error, innermost
// first, joined by " | "; every error must be of the codec's domain.
#pragma once

#include "sdk/cadrelle/CdJsonBase.h"

#include <gtest/gtest.h>

#include <string>

inline std::string traceText(const CdJsonBase& worker)
{
    std::string text;
    for (const auto& error : worker.errorTrace()) {
        EXPECT_EQ(error->domain(), CdJsonErrorDomain);
        text +=
            (text.empty() ? "" : " | ") + std::to_string(error->code()) + " " + error->localizedDescription();
    }
    return text;
}
