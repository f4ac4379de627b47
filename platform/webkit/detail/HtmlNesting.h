// A bound on how deeply a page's markup can nest before the tree builder sees it. The HTML
// tree builder looks down its stack of open elements for every tag, so its time grows with
// the square of the nesting: a page of 100,000 unclosed <div>s would keep it busy for
// minutes. A quick pass over the tags models the nesting (the end tags that close elements,
// the elements that close themselves or cannot hold content, the formatting elements whose
// end tag leaves what was opened inside them open) and takes out the start tags that would
// open an element deeper than the bound, with their end tags, keeping their content. Pages
// a person wrote never come near the bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace WebKit::detail {

// The nesting the markup keeps; deeper start tags are taken out.
inline constexpr size_t kMaximumHtmlNesting = 256;

// `html` without the start tags that would nest deeper than `maximumDepth` (and the end tags
// that match them), or nothing when every tag fits.
std::optional<std::string> limitHtmlNesting(std::string_view html, size_t maximumDepth = kMaximumHtmlNesting);

} // namespace WebKit::detail
