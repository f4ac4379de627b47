#include "libs/http/HttpAuthenticationSheet.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <mutex>

namespace {

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

bool deviceIsPortrait()
{
    UIKit::DeviceOrientation orientation = UIKit::Device::currentDevice()->orientation();
    return orientation == UIKit::DeviceOrientationPortrait ||
           orientation == UIKit::DeviceOrientationPortraitUpsideDown;
}

// Puts sheets on screen over the application's first window, one at a time.
class SheetPresenter : public HttpAuthenticationDialog::Presenter {
public:
    void present(const std::shared_ptr<HttpAuthenticationDialog>& dialog) override
    {
        auto windows = UIKit::Application::sharedApplication()->windows();
        if (windows.empty()) {
            // Nowhere to show it: nobody can answer.
            dialog->cancelAuthenticationFromDialog();
            return;
        }
        if (!m_presenting) {
            m_presenting = std::make_shared<HttpAutorotatingViewController>();
            m_presenting->view()->setFrame({});
            m_presenting->view()->setUserInteractionEnabled(false);
        }
        if (m_presenting->view()->superview() != windows.front())
            windows.front()->addSubview(m_presenting->view());
        auto sheet = std::make_shared<HttpAuthenticationSheet>(dialog);
        if (isTablet())
            sheet->setModalPresentationStyle(UIKit::ModalPresentationStyleFormSheet);
        m_shown = sheet;
        m_presenting->presentViewController(sheet, true);
    }

    void dismiss(const std::shared_ptr<HttpAuthenticationDialog>& dialog) override
    {
        auto shown = m_shown.lock();
        if (shown && shown->dialog() == dialog && shown->presentingViewController()) {
            shown->dismissViewControllerAnimated(true);
            return;
        }
        dialog->viewDidDisappear(false);
    }

private:
    std::shared_ptr<HttpAutorotatingViewController> m_presenting;
    std::weak_ptr<HttpAuthenticationSheet> m_shown;
};

std::shared_ptr<UIKit::TextField> makeField(const HttpAuthenticationDialog::TextField& model)
{
    auto field = std::make_shared<UIKit::TextField>();
    field->setPlaceholder(model.placeholder);
    field->setSecureTextEntry(model.secureTextEntry);
    field->setAutocapitalizationType(UIKit::TextAutocapitalizationType::None);
    field->setAutocorrectionType(UIKit::TextAutocorrectionType::No);
    field->setAccessibilityLabel(model.placeholder);
    return field;
}

std::shared_ptr<UIKit::TableViewCell> cellHolding(const std::shared_ptr<UIKit::TextField>& field)
{
    auto cell = Foundation::Object::create<UIKit::TableViewCell>(UIKit::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(UIKit::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    CoreGraphics::Rect bounds = content->bounds();
    field->setFrame({10, 10, std::max<CoreGraphics::Float>(0, bounds.width() - 20),
                     std::max<CoreGraphics::Float>(0, bounds.height() - 20)});
    field->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    content->addSubview(field);
    return cell;
}

} // namespace

void HttpAuthenticationSheet::install()
{
    static std::once_flag once;
    std::call_once(once, [] { HttpAuthenticationDialog::setPresenter(std::make_shared<SheetPresenter>()); });
}

HttpAuthenticationSheet::HttpAuthenticationSheet(std::shared_ptr<HttpAuthenticationDialog> dialog)
    : m_dialog(std::move(dialog))
{
}

HttpAuthenticationSheet::~HttpAuthenticationSheet()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void HttpAuthenticationSheet::loadView()
{
    Foundation::checkMainThread();
    auto view = std::make_shared<UIKit::View>(UIKit::Screen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    setView(view);

    std::weak_ptr<HttpAuthenticationSheet> weak = weakSelf<HttpAuthenticationSheet>();
    auto item = std::make_shared<UIKit::NavigationItem>(m_dialog->title());
    item->setLeftBarButtonItem(
        std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::Cancel, [weak](const auto&) {
            if (auto sheet = weak.lock())
                sheet->cancel();
        }));
    item->setRightBarButtonItem(std::make_shared<UIKit::BarButtonItem>(
        m_dialog->loginButtonTitle(), UIKit::BarButtonItemStyle::Done, [weak](const auto&) {
            if (auto sheet = weak.lock())
                sheet->login();
        }));
    m_navigationBar =
        std::make_shared<UIKit::NavigationBar>(CoreGraphics::Rect{0, 0, view->bounds().width(), 44});
    m_navigationBar->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    m_navigationBar->setItems({item});
    view->addSubview(m_navigationBar);

    m_tableView =
        Foundation::Object::create<UIKit::TableView>(view->bounds(), UIKit::TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                     UIKit::ViewAutoresizingFlexibleHeight);
    view->addSubview(m_tableView);

    m_usernameField = makeField(m_dialog->usernameField());
    m_passwordField = makeField(m_dialog->passwordField());
    m_domainField = makeField(m_dialog->domainField());
    m_cells = {cellHolding(m_usernameField), cellHolding(m_passwordField), cellHolding(m_domainField)};
    auto self = this->self<HttpAuthenticationSheet>();
    m_tableView->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
    showTitle();

    if (!isTablet())
        Foundation::NotificationCenter::defaultCenter().addObserver(
            this, UIKit::KeyboardWillShowNotification, {},
            [weak](const Foundation::Notification& notification) {
                if (auto sheet = weak.lock())
                    sheet->keyboardWillShow(notification.userInfo);
            });
}

void HttpAuthenticationSheet::showTitle()
{
    if (!m_navigationBar)
        return;
    if (auto item = m_navigationBar->topItem())
        item->setPrompt(m_dialog->prompt(deviceIsPortrait()));
    CoreGraphics::Rect bounds = view()->bounds();
    m_navigationBar->setFrame({0, 0, bounds.width(), m_navigationBar->sizeThatFits(bounds.size).height});
    const CoreGraphics::Float barHeight = m_navigationBar->frame().height();
    m_tableView->setFrame(
        {0, barHeight, bounds.width(), std::max<CoreGraphics::Float>(0, bounds.height() - barHeight)});
}

void HttpAuthenticationSheet::viewDidAppear(bool animated)
{
    HttpAutorotatingViewController::viewDidAppear(animated);
    m_usernameField->becomeFirstResponder();
}

void HttpAuthenticationSheet::viewDidDisappear(bool animated)
{
    HttpAutorotatingViewController::viewDidDisappear(animated);
    m_dialog->viewDidDisappear(animated);
}

void HttpAuthenticationSheet::willAnimateRotationToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation, double duration)
{
    HttpAutorotatingViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    showTitle();
}

void HttpAuthenticationSheet::keyboardWillShow(const Foundation::Dictionary& userInfo)
{
    CoreGraphics::Rect keyboard =
        CoreGraphics::rectFromString(userInfo[UIKit::KeyboardFrameEndUserInfoKey].stringValue());
    UIKit::EdgeInsets insets = m_tableView->contentInset();
    insets.bottom = keyboard.height();
    m_tableView->setContentInset(insets);
    UIKit::EdgeInsets indicators = m_tableView->scrollIndicatorInsets();
    indicators.bottom = keyboard.height();
    m_tableView->setScrollIndicatorInsets(indicators);
}

void HttpAuthenticationSheet::copyFieldsToDialog()
{
    m_dialog->usernameField().text = m_usernameField ? m_usernameField->text() : std::string();
    m_dialog->passwordField().text = m_passwordField ? m_passwordField->text() : std::string();
    m_dialog->domainField().text = m_domainField ? m_domainField->text() : std::string();
}

void HttpAuthenticationSheet::login()
{
    copyFieldsToDialog();
    m_dialog->loginWithCredentialsFromDialog();
}

void HttpAuthenticationSheet::cancel()
{
    m_dialog->cancelAuthenticationFromDialog();
}

int HttpAuthenticationSheet::numberOfSectionsInTableView(UIKit::TableView&)
{
    return m_dialog->numberOfSections();
}

int HttpAuthenticationSheet::numberOfRowsInSection(UIKit::TableView&, int section)
{
    return m_dialog->numberOfRowsInSection(section);
}

std::shared_ptr<UIKit::TableViewCell>
HttpAuthenticationSheet::cellForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath& indexPath)
{
    size_t index = indexPath.section == 0 ? size_t(std::min(indexPath.row, 1)) : 2;
    return m_cells.at(index);
}

std::string HttpAuthenticationSheet::titleForHeaderInSection(UIKit::TableView&, int section)
{
    return m_dialog->titleForHeaderInSection(section).value_or("");
}

std::string HttpAuthenticationSheet::titleForFooterInSection(UIKit::TableView&, int section)
{
    return m_dialog->titleForFooterInSection(section).value_or("");
}

std::optional<UIKit::TableViewDelegate::Float>
HttpAuthenticationSheet::heightForHeaderInSection(UIKit::TableView&, int section)
{
    return m_dialog->heightForHeaderInSection(section, isTablet());
}

std::optional<UIKit::TableViewDelegate::Float>
HttpAuthenticationSheet::heightForFooterInSection(UIKit::TableView&, int section)
{
    return m_dialog->heightForFooterInSection(section);
}
