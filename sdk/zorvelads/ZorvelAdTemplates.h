// The template engine's generated code for the templates the ad pages render, kept for the
// process: a template text is compiled once (scan, parse, generate) by the engine in a script
// heap of our own, and every later page whose body holds the same text gets the template made
// from the kept code put into its own engine's cache, so its compile finds it there.
//
// The code is never read back from a page: a page's script can replace its engine or the
// built-ins the engine escapes texts with, and what one page produced would otherwise run in
// the pages of other ads. Only what our own heap generated from a text is kept, and only when
// the code compiles there as the engine's render function.
//
//     if (auto code = ZorvelAdTemplates::shared().codeFor(text))
//         web->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::templateCacheFill(text, *code));
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace WebKit {
class ScriptHeap;
}

class ZorvelAdTemplates {
public:
    struct Limits {
        size_t entries = 64;
        size_t bytes = 1u << 20; // texts and their code together
    };

    ZorvelAdTemplates();
    explicit ZorvelAdTemplates(Limits limits);
    ~ZorvelAdTemplates();
    ZorvelAdTemplates(const ZorvelAdTemplates&) = delete;
    ZorvelAdTemplates& operator=(const ZorvelAdTemplates&) = delete;

    // The process's templates (main thread only, as the ad views that use them).
    static ZorvelAdTemplates& shared();

    // The body of the engine's render function for `text` (what its compile without options
    // passes to `new Function('c', 'p', 'i', ...)`): the kept one, or compiled now and kept.
    // Nothing for a text the engine cannot compile, one that is not UTF-8 of characters up to
    // U+FFFF (a script literal would not give it back to a page as the same string), or one of
    // more than half the byte budget: all are left to the page's own compile. Code whose text
    // and code together exceed the budget is handed out but not kept.
    std::optional<std::string> codeFor(std::string_view text);

    bool contains(std::string_view text) const { return m_byText.count(text) != 0; }
    size_t size() const { return m_recent.size(); }
    size_t bytes() const { return m_bytes; }
    // How many texts the engine compiled (kept or not): what a kept text saves.
    size_t compiles() const { return m_compiles; }
    // Drops every kept template.
    void clear();

private:
    struct Kept {
        std::string text;
        std::string code;
        size_t bytes() const { return text.size() + code.size(); }
    };
    std::optional<std::string> compile(std::string_view text);
    void keep(std::string_view text, std::string code);

    Limits m_limits;
    std::unique_ptr<WebKit::ScriptHeap> m_heap; // made on the first compile
    bool m_heapFailed = false;
    std::list<Kept> m_recent; // most recently used first
    std::unordered_map<std::string_view, std::list<Kept>::iterator> m_byText;
    size_t m_bytes = 0;
    size_t m_compiles = 0;
};
