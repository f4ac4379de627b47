#include "platform/webkit/detail/CssValueReading.h"

#include "platform/foundation/String.h"
#include "platform/webkit/detail/CssGrammar.h"

#include <algorithm>

namespace WebKit::detail {

namespace {

using Type = CssToken::Type;
using Kind = CssValue::Kind;

} // namespace

std::string CssMeasure::text() const
{
    const char* units[] = {"px", "%", "em", "rem"};
    const size_t which = unit == Kind::Percent ? 1 : unit == Kind::Em ? 2 : unit == Kind::Rem ? 3 : 0;
    return formatCssNumber(number) + units[which];
}

CssLength CssMeasure::length() const
{
    if (unit == Kind::Percent)
        return {number, true};
    return {unit == Kind::Em || unit == Kind::Rem ? number * 16 : number, false};
}

std::optional<std::string> identOf(const CssComponent& component)
{
    if (component.size() != 1 || !component[0].is(Type::Ident))
        return std::nullopt;
    return Foundation::asciiLowercase(component[0].value);
}

bool isWord(const CssComponent& component, std::string_view word)
{
    auto ident = identOf(component);
    return ident && *ident == word;
}

std::optional<CssMeasure> measureOf(const CssComponent& component, bool percent, bool negative)
{
    if (component.size() != 1)
        return std::nullopt;
    auto value = cssLength(component[0], percent, negative);
    if (!value)
        return std::nullopt;
    return CssMeasure{value->number, value->kind};
}

std::vector<CssComponents> splitAtCommas(const CssComponents& components)
{
    std::vector<CssComponents> parts(1);
    for (const auto& component : components) {
        if (component.size() == 1 && component[0].is(Type::Comma))
            parts.emplace_back();
        else
            parts.back().push_back(component);
    }
    return parts;
}

std::optional<std::string> functionName(const CssComponent& component)
{
    if (component.empty() || !component[0].is(Type::Function))
        return std::nullopt;
    return Foundation::asciiLowercase(component[0].value);
}

std::vector<CssComponents> argumentsOf(const CssComponent& function)
{
    const size_t end =
        function.size() - (function.size() > 1 && function.back().is(Type::RightParen) ? 1 : 0);
    return splitAtCommas(
        cssComponents(CssComponent(function.begin() + 1, function.begin() + ptrdiff_t(end))));
}

std::optional<CssColorParts> colorPartsOf(const CssComponent& component)
{
    auto value = cssColor(component);
    if (!value)
        return std::nullopt;
    if (value->kind != Kind::Color)
        return CssColorParts{{0, 0, 0, 1}, true};
    return CssColorParts{value->color, false};
}

std::string CssPositionParts::text() const
{
    if (!fromRight && !fromBottom)
        return x.text() + " " + y.text();
    return std::string(fromRight ? "right " : "left ") + x.text() + (fromBottom ? " bottom " : " top ") +
           y.text();
}

std::optional<CssPositionParts> positionOf(const CssComponents& parts)
{
    if (parts.empty() || parts.size() > 4)
        return std::nullopt;
    struct Item {
        std::optional<std::string> word; // left, right, top, bottom or center
        std::optional<CssMeasure> length;
    };
    std::vector<Item> items;
    for (const auto& part : parts) {
        Item item;
        auto word = identOf(part);
        if (word &&
            (*word == "left" || *word == "right" || *word == "top" || *word == "bottom" || *word == "center"))
            item.word = word;
        else if (!(item.length = measureOf(part, true, true)))
            return std::nullopt;
        items.push_back(std::move(item));
    }
    auto horizontal = [](const Item& item) {
        return item.length || item.word == "left" || item.word == "right" || item.word == "center";
    };
    auto vertical = [](const Item& item) {
        return item.length || item.word == "top" || item.word == "bottom" || item.word == "center";
    };
    auto share = [](const std::string& word) {
        return CssMeasure{word == "left" || word == "top" ? 0.0
                          : word == "center"              ? 50.0
                                                          : 100.0,
                          Kind::Percent};
    };
    CssPositionParts position;
    position.x = position.y = CssMeasure{50, Kind::Percent};
    auto setX = [&](const Item& item) { position.x = item.length ? *item.length : share(*item.word); };
    auto setY = [&](const Item& item) { position.y = item.length ? *item.length : share(*item.word); };
    if (items.size() == 1) {
        if (items[0].word == "top" || items[0].word == "bottom")
            setY(items[0]);
        else
            setX(items[0]);
        return position;
    }
    if (items.size() == 2) {
        if (horizontal(items[0]) && vertical(items[1])) {
            setX(items[0]);
            setY(items[1]);
        } else if (items[0].word && items[1].word && vertical(items[0]) && horizontal(items[1])) {
            setY(items[0]);
            setX(items[1]);
        } else {
            return std::nullopt;
        }
        return position;
    }
    // Three or four: two keywords, each with an offset from its edge or none (center takes none).
    std::vector<std::pair<std::string, std::optional<CssMeasure>>> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].word)
            return std::nullopt;
        std::optional<CssMeasure> offset;
        if (i + 1 < items.size() && items[i + 1].length)
            offset = items[++i].length;
        if (offset && *items[i - 1].word == "center")
            return std::nullopt;
        groups.emplace_back(*items[i - (offset ? 1 : 0)].word, offset);
    }
    if (groups.size() != 2)
        return std::nullopt;
    auto isX = [](const std::string& word) { return word == "left" || word == "right"; };
    auto isY = [](const std::string& word) { return word == "top" || word == "bottom"; };
    if ((isX(groups[0].first) && isX(groups[1].first)) || (isY(groups[0].first) && isY(groups[1].first)) ||
        (groups[0].first == "center" && groups[1].first == "center"))
        return std::nullopt;
    if (isY(groups[0].first) || isX(groups[1].first))
        std::swap(groups[0], groups[1]);
    auto [xWord, xOffset] = groups[0];
    auto [yWord, yOffset] = groups[1];
    position.x = xOffset ? *xOffset : share(xWord);
    position.fromRight = xOffset && xWord == "right";
    position.y = yOffset ? *yOffset : share(yWord);
    position.fromBottom = yOffset && yWord == "bottom";
    return position;
}

} // namespace WebKit::detail
