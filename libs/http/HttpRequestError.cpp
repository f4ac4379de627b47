#include "libs/http/HttpRequestError.h"

Foundation::ErrorPtr makeHttpRequestError(int code, const std::string& message,
                                          Foundation::ErrorPtr underlying)
{
    Foundation::Dictionary info{{Foundation::LocalizedDescriptionKey, Foundation::Value(message)}};
    if (underlying)
        info.set(Foundation::UnderlyingErrorKey, Foundation::Value(std::move(underlying)));
    return Foundation::Error::create(HttpRequestErrorDomain, code, std::move(info));
}
