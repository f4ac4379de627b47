// The compiled form of script texts the page host has run before, kept once for the process.
// Pages evaluate the same texts again and again (the scripts an SDK puts into every frame it
// loads, a page's own libraries on every visit), and reading a function back from its bytecode
// costs a fraction of parsing its text. Only bytecode this process made itself from a text that
// compiled is ever read back. The store is bounded: past its budget the texts used longest ago
// go first, and a text too large for a fair share of it is never kept. Any thread may use it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace WebKit::Detail {

class CompiledScripts {
public:
    static constexpr size_t BudgetBytes = 8u << 20;

    static CompiledScripts& shared();

    // The bytecode kept for `source` compiled with `flags` under `fileName`, or null.
    std::shared_ptr<const std::string> find(std::string_view source, std::string_view fileName,
                                            unsigned flags);
    void keep(std::string_view source, std::string_view fileName, unsigned flags, std::string bytecode);

    size_t bytesKept() const;
    void clear();

    struct Store;
    CompiledScripts();
    ~CompiledScripts();

private:
    std::unique_ptr<Store> m_store;
};

} // namespace WebKit::Detail
