#include "Inventory.h"

#include "Drawings.h"

namespace Art {

namespace {

constexpr const char* Bundle = BundleFolder;
// The rich-media ad network's static host serves its browser buttons and its close button
// under "/m2m-statics/" (the 2x files for retina screens).
constexpr const char* RichMediaStatics = "served/m2m-statics";
// The analytics vendor's ad content host: the default close button of its MRAID pages.
constexpr const char* AdSpaceImages = "served/adSpaceStyles/images";

std::vector<ArtImage> makeInventory()
{
    const Caps leftRight1{1, 0, 1, 0};
    return {
        // {name, folder, width and height in points, caps when callers stretch it, drawing}
        // Count badges of the news and queue tabs, chosen by the count's digits; centred in a
        // 41 x 32 badge whose count label lies over the pill.
        {"Bage_Icon", Bundle, 26, 32, {}, countBadge()},
        {"Bage_Icon99", Bundle, 32, 32, {}, countBadge()},
        {"Bage_Icon999", Bundle, 40, 32, {}, countBadge()},

        // Marks on the show and episode tiles: the favourite star, the downloaded tick (tablet
        // and phone sizes), the loading spinner (white on dark layouts, grey on light ones).
        {"Non_Downloaded_Icon_iPad", Bundle, 24, 24, {}, favouriteStar()},
        {"AlreadyDownloadedIcon_iPad", Bundle, 16, 16, {}, downloadedMark()},
        {"AlreadyDownloadedIcon_iPhone", Bundle, 14, 14, {}, downloadedMark()},
        // The mark button of a downloaded file's tile in edit mode: grey, and accent once marked.
        {"FilesView_Mark", Bundle, 30, 30, {}, queueRowButton(Glyph::Check, false)},
        {"FilesView_Marked", Bundle, 30, 30, {}, downloadedMark()},
        {"CustomActivityIndicator_White", Bundle, 45, 45, {}, spinnerRing(Palette::white)},
        {"CustomActivityIndicator_Grey", Bundle, 45, 45, {}, spinnerRing(Palette::spinnerGrey)},

        // Pictures shown when an episode still, a show banner or a poster cannot be had (the
        // shapes of the stills, banners and posters the catalogue serves: 16:9, 3:1 and 2:3).
        {"EpisodeDefaultThumb", Bundle, 160, 90, {}, placeholder(Glyph::TV)},
        {"BannerNoImg", Bundle, 480, 160, {}, placeholder(Glyph::Film)},
        {"PosterNoImg", Bundle, 120, 180, {}, placeholder(Glyph::Film)},

        // Buttons with dark titles on light bodies, stretched sideways past their left caps:
        // the call to action, the tablet's season selector (its shadow below the body) with
        // its list mark, and the phone's season button (light title on the accent).
        {"Common_YellowButton", Bundle, 35, 37, Caps{17, 0, 17, 0}, goldButton()},
        {"SeasonSelectorButton_iPad", Bundle, 47, 46, Caps{23, 0, 23, 0}, seasonButtonTablet()},
        {"SeasonSelectorCheckMark_iPad", Bundle, 12, 8, {}, chevronMark()},
        {"SelectSeason_Button_iPhone", Bundle, 25, 30, Caps{12, 0, 12, 0}, seasonButtonPhone()},
        {"MoreButton_iPhone", Bundle, 30, 30, {}, queueRowButton(Glyph::Forward, true)},
        // The mark on the chosen row of the short choice lists.
        {"Popover_Blue_Checkmark", Bundle, 13, 14, {}, blueCheckmark()},

        // The download queue's row buttons: play, pause (the play button selected) and remove.
        {"QueueCell_Play", Bundle, 36, 36, {}, queueRowButton(Glyph::Forward, true)},
        {"QueueCell_Pause", Bundle, 36, 36, {}, queueRowButton(Glyph::Pause, true)},
        {"QueueCell_Remove", Bundle, 36, 36, {}, queueRowButton(Glyph::Cross, false)},

        // Bands stretched across a banner or a table: the server alert banner (tablet, phone)
        // and the downloaded files' section header (dark title on a light band).
        {"AlertsBackgroung_iiPad", Bundle, 3, 40, leftRight1, alertBand()},
        {"AlertsBackgroung_iPhone", Bundle, 3, 30, leftRight1, alertBand()},
        {"FilesHeader_iPad", Bundle, 3, 40, leftRight1, tableHeaderBand()},

        // Popover frames. Each arrow is laid just outside the body's margin and its base row
        // covers the body's edge line, so the body reaches one point into the margin.
        // The default set: a 4-point margin, 15-point caps, and the four arrows.
        {"popoverBgSimple", Bundle, 31, 31, Caps{15, 15, 15, 15}, popoverBody(3, 3, 3, 3, 8)},
        {"popoverArrowUpSimple", Bundle, 24, 12, {}, popoverArrow(ArrowDirection::Up)},
        {"popoverArrowDownSimple", Bundle, 24, 12, {}, popoverArrow(ArrowDirection::Down)},
        {"popoverArrowLeftSimple", Bundle, 12, 24, {}, popoverArrow(ArrowDirection::Left)},
        {"popoverArrowRightSimple", Bundle, 12, 24, {}, popoverArrow(ArrowDirection::Right)},
        // The tablet's sort, genre and season lists: shown at their own size with caps at half
        // of it. The up arrow ends 35 points down into the image and the down arrow starts 37
        // points up from its bottom, so the body runs from y 34 to 253; their content keeps
        // to it.
        {"Popover_SortBg_iPad", Bundle, 332, 289, Caps{166, 144, 165, 144}, popoverBody(2, 34, 2, 36, 12)},
        {"Popover_YearBg_iPad", Bundle, 332, 289, Caps{166, 144, 165, 144}, popoverBody(2, 34, 2, 36, 12)},
        {"Popover_SeasonBg_iPad", Bundle, 332, 289, Caps{166, 144, 165, 144}, popoverBody(2, 34, 2, 36, 12)},
        {"Popover_Arrow_Up", Bundle, 30, 16, {}, popoverArrow(ArrowDirection::Up)},
        {"Popover_Arrow_Down", Bundle, 30, 16, {}, popoverArrow(ArrowDirection::Down)},

        // The launch splash: the tablet's background at the screen's size (it does not turn,
        // so it is drawn round its centre), the phone's (fitted to the screen) and the logo.
        {"Splash_Background_iPad", Bundle, 768, 1024, {}, splashBackground()},
        {"Splash_Background_iPhone", Bundle, 320, 480, {}, splashBackground()},
        {"Splash_Logo_iPad", Bundle, 200, 200, {}, splashLogo()},

        // The phone's own tab bar: its background (49 high) under a 5-point ribbon, which also
        // shows the catalogue update's progress, and the four tab buttons, whose labels cover
        // their lowest third.
        {"TabBarBg_Phone", Bundle, 320, 49, {}, tabBarBackground()},
        {"TabBarHeaderRibbon_Phone", Bundle, 320, 5, {}, tabBarRibbon()},
        {"Menu_TV_Unselected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::TV, false)},
        {"Menu_TV_Selected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::TV, true)},
        {"Menu_MyMovies_Unselected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Bookmark, false)},
        {"Menu_MyMovies_Selected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Bookmark, true)},
        {"Menu_News_Unselected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Newspaper, false)},
        {"Menu_News_Selected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Newspaper, true)},
        {"Menu_Queue_Unselected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Download, false)},
        {"Menu_Queue_Selected_iPhone", Bundle, 80, 45, {}, tabButton(Glyph::Download, true)},

        // The tablet's side menu: the entries' buttons, their titles laid below the glyph.
        {"Menu_TV_Unselected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::TV, false)},
        {"Menu_TV_Selected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::TV, true)},
        {"Menu_MyMovies_Unselected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Bookmark, false)},
        {"Menu_MyMovies_Selected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Bookmark, true)},
        {"Menu_News_Unselected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Newspaper, false)},
        {"Menu_News_Selected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Newspaper, true)},
        {"Menu_Queue_Unselected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Download, false)},
        {"Menu_Queue_Selected_iPad", Bundle, 90, 64, {}, tabButton(Glyph::Download, true)},

        // The phone's navigation bar and its buttons: titled ones (34 high, stretched past
        // their left caps) and 30-point icon buttons.
        {"NavigationBarBG_iPhone", Bundle, 320, 44, {}, navigationBar()},
        {"NavigationBar_BackButton", Bundle, 24, 34, Caps{15, 0, 8, 0}, navigationBackButton()},
        {"Nav_ShortBack_Button", Bundle, 24, 34, Caps{15, 0, 8, 0}, navigationBackButton()},
        {"Nav_Short_Button", Bundle, 21, 34, Caps{10, 0, 10, 0}, navigationShortButton()},
        {"Nav_SearchButton_IPhone", Bundle, 30, 30, {}, navigationIconButton(Glyph::Magnifier)},
        {"Nav_FilterButton_Iphone", Bundle, 30, 30, {}, navigationIconButton(Glyph::Funnel)},
        {"Nav_ShareButton", Bundle, 30, 30, {}, navigationIconButton(Glyph::Share)},
        {"navigationAddToFavButton", Bundle, 30, 30, {}, navigationIconButton(Glyph::Star)},
        {"navigationRemoveFromFavButton", Bundle, 30, 30, {}, navigationIconButton(Glyph::Star, true)},
        {"Popup_CancelButton_iPad", Bundle, 30, 30, {}, navigationIconButton(Glyph::Cross)},
        // The shade over the whole screen behind the episode popup's panel (stretched to it).
        {"Popup_Vignette", Bundle, 192, 256, {}, popupVignette()},
        // The promotion popup's shade over the whole screen and its close button.
        {"AdsPopup_Vignette", Bundle, 192, 256, {}, popupVignette()},
        {"AdsPopup_CloseButton", Bundle, 30, 30, {}, closeDisc()},

        // The rich-media ad network's in-app browser buttons (on its dark toolbar) and the
        // close button of its expanded ads and interstitials.
        {"cd_back", RichMediaStatics, 27, 25, {}, toolbarGlyph(Glyph::Back)},
        {"cd_forward", RichMediaStatics, 27, 25, {}, toolbarGlyph(Glyph::Forward)},
        {"cd_refresh", RichMediaStatics, 27, 25, {}, toolbarGlyph(Glyph::Refresh)},
        {"cd_close", RichMediaStatics, 27, 25, {}, toolbarGlyph(Glyph::Cross)},
        {"cd_x", RichMediaStatics, 30, 30, {}, closeDisc()},
        // The default close button of the analytics vendor's MRAID ads (a 50-pixel image).
        {"bttn-close-bw", AdSpaceImages, 50, 50, {}, closeDisc()},

        // Pictures SDKs carry in their programs: the mediation SDK's browser arrows and
        // full-screen close button, and the close mark of the analytics vendor's video ads.
        {"browserBackButton", "sdk/HVXIntrinsicImages", 27, 27, {}, toolbarGlyph(Glyph::Back)},
        {"browserForwardButton", "sdk/HVXIntrinsicImages", 27, 27, {}, toolbarGlyph(Glyph::Forward)},
        {"closeButton", "sdk/HVXIntrinsicImages", 25, 25, {}, closeDisc()},
        {"closeButton", "sdk/ZorvelVideoPlayer", 26, 26, {}, closeDisc()},
    };
}

} // namespace

const std::vector<ArtImage>& inventory()
{
    static const std::vector<ArtImage> images = makeInventory();
    return images;
}

} // namespace Art
