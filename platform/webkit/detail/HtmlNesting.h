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
#include <vector>

namespace WebKit::detail {

// The nesting the markup keeps; deeper start tags are taken out.
inline constexpr size_t kMaximumHtmlNesting = 256;

// A <style> or <script> element the pass met, with its end tag: its text is what lies between.
struct RawTextElement {
    size_t tagStart = 0; // where its start tag starts
    size_t tagEnd = 0;   // and ends
    size_t end = 0;      // where its end tag starts
    bool script = false; // a <script>, or a <style>
};

// `html` without the start tags that would nest deeper than `maximumDepth` (and the end tags
// that match them), or nothing when every tag fits. The <style> and <script> elements outside
// svg and math, in `html`, go into `rawText` when given.
std::optional<std::string> limitHtmlNesting(std::string_view html, size_t maximumDepth = kMaximumHtmlNesting,
                                            std::vector<RawTextElement>* rawText = nullptr);

// The content of <style> and <script> elements taken out of the markup before the tree builder
// sees it: the tokenizer reads such text a character at a time, while it is only ever handed on
// whole, so the page's parse gives the elements empty and their text is put back as their nodes
// are made. Only text the tokenizer would hand on unchanged is taken; the parse checks that each
// element it made is one whose text was taken (a <style> inside a <select> or an <svg>, or one
// the pass misread, is not), and parses the markup whole otherwise.
struct SetAsideText {
    size_t tagStart = 0;      // where the element's start tag starts in the new text
    size_t tagEnd = 0;        // and ends; its end tag follows
    std::string_view content; // in the markup given
    bool script = false;      // a <script>, or a <style>
};
struct RawTextSetAside {
    std::string text;                   // the markup without the contents
    std::vector<SetAsideText> contents; // in order
};

// The text of those `elements` (of `html`, as limitHtmlNesting finds them) the tokenizer would
// hand on unchanged, taken out; nothing when there is none, or too little of it to pay for the
// parse's check (less than an eighth of markup past 64 KB).
std::optional<RawTextSetAside> setAsideRawText(std::string_view html,
                                               const std::vector<RawTextElement>& elements);

} // namespace WebKit::detail
