// Modal busy overlays laid over a view while work runs: a layer covering the view with a box
// in its middle that holds a platform spinner and a text. At most one overlay exists at a
// time: asking any variant for a new one takes the current one away at once, without
// animation, and the caller's view keeps the new one. The variants refine the same
// construction steps (where the overlay goes, its frame, background, box, spinner, label,
// layout and animations): ShadeWhiteActivityView, ShadeBezelActivityView (the show screens'
// dark box, which fades out) and ShadeKeyboardActivityView (over the keyboard).
//
//     ShadeBezelActivityView::activityViewForView(view, "Загрузка...");
//     ...
//     ShadeBezelActivityView::removeViewAnimated(true);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

class ShadeActivityView;

// The class operations of a variant, each making an overlay of the variant T.
template <class T> struct ShadeActivityViewFactory {
    // With the localised "Loading...".
    static std::shared_ptr<T> activityViewForView(const std::shared_ptr<UIKit::View>& view);
    static std::shared_ptr<T> activityViewForView(const std::shared_ptr<UIKit::View>& view, std::string label,
                                                  unsigned width = 0);
    static std::shared_ptr<T> activityNonIndicatorViewForView(const std::shared_ptr<UIKit::View>& view,
                                                              std::string label, unsigned width = 0);

private:
    // Replaces the current overlay with a new one of T.
    static std::shared_ptr<T> present(const std::shared_ptr<UIKit::View>& view, std::string label,
                                      unsigned width, bool withIndicator);
};

class ShadeActivityView : public Foundation::Named<ShadeActivityView, "ShadeActivityView", UIKit::View>,
                          public ShadeActivityViewFactory<ShadeActivityView> {
public:
    ShadeActivityView() = default;
    ~ShadeActivityView() override;

    // The overlay shown now, if any.
    static std::shared_ptr<ShadeActivityView> currentActivityView();
    // Takes the current overlay away at once (and the network-activity indicator it asked for).
    static void removeView();

    const std::shared_ptr<UIKit::View>& originalView() const { return m_originalView; }
    const std::shared_ptr<UIKit::View>& borderView() const { return m_borderView; }
    // Nothing for an overlay without spinner.
    const std::shared_ptr<UIKit::ActivityIndicatorView>& activityIndicator() const
    {
        return m_activityIndicator;
    }
    const std::shared_ptr<UIKit::Label>& activityLabel() const { return m_activityLabel; }
    // A fixed text width when above 10; otherwise the text's own.
    unsigned labelWidth() const { return m_labelWidth; }
    void setLabelWidth(unsigned width) { m_labelWidth = width; }
    bool showNetworkActivityIndicator() const { return m_showNetworkActivityIndicator; }
    // Shows or hides the status bar's network-activity indicator too.
    void setShowNetworkActivityIndicator(bool show);

    // The construction (initForView / initForNonIndicatorView): background, box, spinner and
    // label, added to the view viewForView answers, then shown.
    void initForView(const std::shared_ptr<UIKit::View>& view, std::string label, unsigned width,
                     bool withIndicator);

    void layoutSubviews() override;

protected:
    template <class T> friend struct ShadeActivityViewFactory;
    static void setCurrentActivityView(const std::shared_ptr<ShadeActivityView>& view);

    virtual std::shared_ptr<UIKit::View> viewForView(const std::shared_ptr<UIKit::View>& view);
    virtual Rect enclosingFrame() const;
    virtual void setupBackground();
    virtual std::shared_ptr<UIKit::View> makeBorderView();
    virtual std::shared_ptr<UIKit::ActivityIndicatorView> makeActivityIndicator();
    virtual std::shared_ptr<UIKit::Label> makeActivityLabelWithText(std::string text);
    virtual void animateShow() {}
    virtual void animateRemove() {}
    // The spinner's size, zero without one.
    Size indicatorSize() const;

private:
    std::shared_ptr<UIKit::View> m_originalView;
    std::shared_ptr<UIKit::View> m_borderView;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_activityIndicator;
    std::shared_ptr<UIKit::Label> m_activityLabel;
    unsigned m_labelWidth = 0;
    bool m_showNetworkActivityIndicator = false;
};

template <class T>
std::shared_ptr<T> ShadeActivityViewFactory<T>::activityViewForView(const std::shared_ptr<UIKit::View>& view)
{
    return activityViewForView(view, Foundation::localizedString("Loading..."));
}

template <class T>
std::shared_ptr<T> ShadeActivityViewFactory<T>::activityViewForView(const std::shared_ptr<UIKit::View>& view,
                                                                    std::string label, unsigned width)
{
    return present(view, std::move(label), width, true);
}

template <class T>
std::shared_ptr<T>
ShadeActivityViewFactory<T>::activityNonIndicatorViewForView(const std::shared_ptr<UIKit::View>& view,
                                                             std::string label, unsigned width)
{
    return present(view, std::move(label), width, false);
}

template <class T>
std::shared_ptr<T> ShadeActivityViewFactory<T>::present(const std::shared_ptr<UIKit::View>& view,
                                                        std::string label, unsigned width, bool withIndicator)
{
    ShadeActivityView::removeView();
    auto overlay = std::make_shared<T>();
    overlay->initForView(view, std::move(label), width, withIndicator);
    ShadeActivityView::setCurrentActivityView(overlay);
    return overlay;
}
