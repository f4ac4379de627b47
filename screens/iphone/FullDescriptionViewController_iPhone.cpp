#include "screens/iphone/FullDescriptionViewController_iPhone.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NavigationController.h"
#include "toolkit/categories/UIViewControllerAppearance.h"

void FullDescriptionViewController_iPhone::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    UIViewControllerAppearance::setLeftBarButtonItemWithTitle(self<UIKit::ViewController>(),
                                                              Foundation::localizedString("Back"));
    setTitle(m_artworkTitle);
    if (auto text = textView()) {
        text->setContentInset(TextInsets);
        text->setText(m_artworkDescription);
    }
}

void FullDescriptionViewController_iPhone::leftBarButtonClicked()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void FullDescriptionViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<FullDescriptionViewController_iPhone>();
    Runtime::registerAction<FullDescriptionViewController_iPhone>(
        "leftBarButtonClicked", &FullDescriptionViewController_iPhone::leftBarButtonClicked);
}
