#include "platform/system/ImageList.h"

#include "platform/system/AsyncSafe.h"

#include <algorithm>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The processor of an ELF machine number, as the reports number processors.
void processorFor(uint16_t machine, elf_image* image)
{
    switch (machine) {
    case EM_X86_64:
        image->cpu_type = 0x1000007;
        image->cpu_subtype = 3;
        break;
    case EM_386:
        image->cpu_type = 7;
        image->cpu_subtype = 3;
        break;
    case EM_AARCH64:
        image->cpu_type = 0x100000C;
        image->cpu_subtype = 0;
        break;
    case EM_ARM:
        image->cpu_type = 12;
        image->cpu_subtype = 9;
        break;
    default:
        break;
    }
}

// The build id from the image's notes in memory.
void readBuildId(const Elf64_Phdr& note, intptr_t slide, elf_image* image)
{
    auto cursor = uintptr_t(slide) + note.p_vaddr;
    uintptr_t end = cursor + note.p_memsz;
    while (cursor + sizeof(Elf64_Nhdr) <= end) {
        Elf64_Nhdr header;
        if (async_read_memory(cursor, &header, sizeof header) != 0)
            return;
        uintptr_t name = cursor + sizeof header;
        uintptr_t desc = name + ((header.n_namesz + 3) & ~3u);
        uintptr_t next = desc + ((header.n_descsz + 3) & ~3u);
        if (next > end)
            return;
        char owner[4] = {};
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            async_read_memory(name, owner, 4) == 0 && async_strncmp(owner, "GNU", 4) == 0) {
            uint32_t length = std::min<uint32_t>(header.n_descsz, sizeof image->uuid);
            if (async_read_memory(desc, image->uuid, length) == 0)
                image->uuid_len = length;
            return;
        }
        cursor = next;
    }
}

// Maps [offset, offset + length) of a file read-only; answers the local address of `offset`.
const uint8_t* mapRange(int fd, uint64_t offset, uint64_t length, elf_image* image)
{
    if (length == 0)
        return nullptr;
    uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    uint64_t start = offset / page * page;
    size_t size = size_t(offset + length - start);
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, off_t(start));
    if (base == MAP_FAILED)
        return nullptr;
    image->mappings.push_back({base, size});
    return static_cast<const uint8_t*>(base) + (offset - start);
}

// Reads the file's section headers and indexes the function symbols of .symtab, then
// .dynsym, by address.
void loadSymbols(elf_image* image)
{
    int fd = ::open(image->name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    Elf64_Ehdr header{};
    if (::fstat(fd, &st) != 0 || ::pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header) ||
        async_strncmp(reinterpret_cast<const char*>(header.e_ident), ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
        ::close(fd);
        return;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    size_t bytes = sections.size() * sizeof(Elf64_Shdr);
    if (sections.empty() || ::pread(fd, sections.data(), bytes, off_t(header.e_shoff)) != ssize_t(bytes)) {
        ::close(fd);
        return;
    }
    auto fits = [&](const Elf64_Shdr& s) {
        return s.sh_offset <= uint64_t(st.st_size) && s.sh_size <= uint64_t(st.st_size) - s.sh_offset;
    };
    for (uint32_t kind : {uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM)}) {
        for (const auto& table : sections) {
            if (table.sh_type != kind || table.sh_entsize != sizeof(Elf64_Sym) ||
                table.sh_link >= sections.size())
                continue;
            const auto& strings = sections[table.sh_link];
            if (!fits(table) || !fits(strings))
                continue;
            const uint8_t* symbols = mapRange(fd, table.sh_offset, table.sh_size, image);
            const uint8_t* names = mapRange(fd, strings.sh_offset, strings.sh_size, image);
            if (symbols == nullptr || names == nullptr)
                continue;
            size_t count = table.sh_size / sizeof(Elf64_Sym);
            for (size_t i = 0; i < count; ++i) {
                Elf64_Sym symbol;
                std::copy_n(symbols + i * sizeof symbol, sizeof symbol, reinterpret_cast<uint8_t*>(&symbol));
                int type = ELF64_ST_TYPE(symbol.st_info);
                // Functions defined in a section of this image.
                if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
                    symbol.st_shndx >= SHN_LORESERVE || symbol.st_name >= strings.sh_size)
                    continue;
                const char* name = reinterpret_cast<const char*>(names + symbol.st_name);
                // The name must end inside its table.
                if (std::find(name, reinterpret_cast<const char*>(names + strings.sh_size), '\0') ==
                    reinterpret_cast<const char*>(names + strings.sh_size))
                    continue;
                image->symbols.push_back({symbol.st_value, name});
            }
        }
    }
    // Stable: among equal addresses the earlier symbol (the symbol table's before the dynamic
    // one's) stays first and wins.
    std::stable_sort(image->symbols.begin(), image->symbols.end(),
                     [](const auto& a, const auto& b) { return a.value < b.value; });
    ::close(fd);
}

void lock(image_list* list)
{
    while (list->write_lock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void unlock(image_list* list)
{
    list->write_lock.clear(std::memory_order_release);
}

} // namespace

int elf_image_init(elf_image* image, uintptr_t header_address, intptr_t slide, const char* name)
{
    Elf64_Ehdr header;
    if (async_read_memory(header_address, &header, sizeof header) != 0)
        return CRASH_EINTERNAL;
    if (async_strncmp(reinterpret_cast<const char*>(header.e_ident), ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return CRASH_EINVAL;
    image->header_address = header_address;
    image->slide = slide;
    if (name == nullptr || name[0] == 0) {
        char path[4096];
        ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        image->name.assign(path, length > 0 ? size_t(length) : 0);
    } else {
        image->name = name;
    }
    processorFor(header.e_machine, image);
    uint64_t base = UINT64_MAX, textEnd = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (async_read_memory(header_address + header.e_phoff + i * sizeof segment, &segment,
                              sizeof segment) != 0)
            return CRASH_EINVAL;
        if (segment.p_type == PT_LOAD) {
            base = std::min(base, segment.p_vaddr & ~uint64_t(segment.p_align > 0 ? segment.p_align - 1 : 0));
            if (segment.p_flags & PF_X)
                textEnd = std::max(textEnd, segment.p_vaddr + segment.p_memsz);
        } else if (segment.p_type == PT_NOTE && image->uuid_len == 0) {
            readBuildId(segment, slide, image);
        }
    }
    image->text_size =
        textEnd > base && base != UINT64_MAX ? textEnd - (header_address - uintptr_t(slide)) : 0;
    loadSymbols(image);
    return CRASH_ESUCCESS;
}

void elf_image_free(elf_image* image)
{
    for (const auto& mapping : image->mappings)
        ::munmap(mapping.base, mapping.length);
    image->mappings.clear();
    image->symbols.clear();
}

void image_list_init(image_list* list)
{
    list->first.store(nullptr);
    list->last = nullptr;
    list->reader_count.store(0);
}

void image_list_free(image_list* list)
{
    image_list_node* node = list->first.exchange(nullptr);
    while (node != nullptr) {
        image_list_node* next = node->next.load();
        elf_image_free(&node->image);
        delete node;
        node = next;
    }
    list->last = nullptr;
}

int image_list_append(image_list* list, uintptr_t header_address, intptr_t slide, const char* name)
{
    // Nodes are owned by the list and linked by raw pointers: readers in a signal handler walk
    // them without touching any reference count.
    auto* node = new image_list_node;
    int result = elf_image_init(&node->image, header_address, slide, name);
    if (result != CRASH_ESUCCESS) {
        elf_image_free(&node->image);
        delete node;
        return result;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    lock(list);
    if (list->last == nullptr) {
        image_list_node* expected = nullptr;
        list->first.compare_exchange_strong(expected, node, std::memory_order_release);
    } else {
        image_list_node* expected = nullptr;
        list->last->next.compare_exchange_strong(expected, node, std::memory_order_release);
        node->prev = list->last;
    }
    list->last = node;
    unlock(list);
    return CRASH_ESUCCESS;
}

void image_list_remove(image_list* list, uintptr_t header_address)
{
    lock(list);
    image_list_node* node = list->first.load();
    while (node != nullptr && node->image.header_address != header_address)
        node = node->next.load();
    if (node == nullptr) {
        unlock(list);
        return;
    }
    image_list_node* next = node->next.load();
    if (node->prev == nullptr) {
        image_list_node* expected = node;
        list->first.compare_exchange_strong(expected, next);
    } else {
        image_list_node* expected = node;
        node->prev->next.compare_exchange_strong(expected, next);
    }
    if (next != nullptr)
        next->prev = node->prev;
    else
        list->last = node->prev;
    // A reader that got onto the node before it was unlinked may still be on it.
    while (list->reader_count.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    elf_image_free(&node->image);
    delete node;
    unlock(list);
}

void image_list_update(image_list* list)
{
    // One update at a time: an update walks the list to compare it with the loader's.
    static std::mutex s_updating;
    std::lock_guard updating(s_updating);
    struct Loaded {
        uintptr_t header;
        intptr_t slide;
        std::string name;
    };
    std::vector<Loaded> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            uint64_t base = UINT64_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_offset == 0)
                    base = std::min<uint64_t>(base, info->dlpi_phdr[i].p_vaddr);
            if (base != UINT64_MAX)
                static_cast<std::vector<Loaded>*>(data)->push_back({uintptr_t(info->dlpi_addr + base),
                                                                    intptr_t(info->dlpi_addr),
                                                                    info->dlpi_name ? info->dlpi_name : ""});
            return 0;
        },
        &loaded);
    std::vector<uintptr_t> gone;
    for (image_list_node* node = list->first.load(); node != nullptr; node = node->next.load())
        if (std::none_of(loaded.begin(), loaded.end(),
                         [&](const Loaded& l) { return l.header == node->image.header_address; }))
            gone.push_back(node->image.header_address);
    for (uintptr_t header : gone)
        image_list_remove(list, header);
    for (const auto& image : loaded) {
        bool known = false;
        for (image_list_node* node = list->first.load(); node != nullptr && !known; node = node->next.load())
            known = node->image.header_address == image.header;
        if (!known)
            image_list_append(list, image.header, image.slide, image.name.c_str());
    }
}

void image_list_set_reading(image_list* list, bool reading)
{
    list->reader_count.fetch_add(reading ? 1 : -1, std::memory_order_seq_cst);
}

image_list_node* image_list_next(image_list* list, image_list_node* current)
{
    return current == nullptr ? list->first.load(std::memory_order_acquire)
                              : current->next.load(std::memory_order_acquire);
}

image_list_node* image_list_image_for_address(image_list* list, uint64_t address)
{
    for (image_list_node* node = image_list_next(list, nullptr); node != nullptr;
         node = image_list_next(list, node))
        if (node->image.header_address <= address &&
            address < node->image.header_address + node->image.text_size)
            return node;
    return nullptr;
}

int find_symbol(const elf_image* image, uint64_t pc, find_symbol_cb callback, void* context)
{
    const auto& symbols = image->symbols;
    uint64_t target = pc - uint64_t(image->slide);
    // The last symbol not above the address, then back to the first of its value.
    size_t low = 0, high = symbols.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (symbols[middle].value <= target)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return CRASH_ENOTFOUND;
    size_t best = low - 1;
    while (best > 0 && symbols[best - 1].value == symbols[best].value)
        --best;
    char name[256];
    async_strlcpy(name, symbols[best].name, sizeof name);
    callback(symbols[best].value + uint64_t(image->slide), name, context);
    return CRASH_ESUCCESS;
}
