#include "toolkit/controllers/WebPageScreen.h"

WebPageScreen::~WebPageScreen()
{
    if (auto web = mainWebView())
        web->setDelegate({});
}
