// The loaded images (the executable and its shared libraries) as crash-time code reads them: a
// list kept up to date at healthy times from dl_iterate_phdr, which a crash report walks without
// a lock and without asking the dynamic loader anything. Each image keeps its load address, the
// extent of its code, its GNU build id, its processor, and its symbol and string tables
// (.symtab and .dynsym), mapped read-only from its file when it is added and indexed by address,
// so a return address can be named at crash time.
//
// Writers (image_list_update, image_list_append, image_list_remove) take a spin lock among
// themselves; readers mark themselves with image_list_set_reading and walk the next pointers. A
// node is published whole by compare-and-swap, and a removed node is freed only once no reader
// is left, so a reader never sees a half-built or freed image.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One loaded image.
struct elf_image {
    // Address of the ELF header in memory, and the loader's bias (what it adds to the file's
    // addresses).
    uintptr_t header_address = 0;
    intptr_t slide = 0;
    std::string name;
    // Bytes from the header to the end of the last executable segment.
    uint64_t text_size = 0;
    // The GNU build id (up to 32 bytes; none when uuid_len is 0).
    uint8_t uuid[32] = {};
    uint32_t uuid_len = 0;
    // The processor in the reports' numbering (Mach-O cpu_type_t and cpu_subtype_t values).
    uint64_t cpu_type = 0;
    uint64_t cpu_subtype = 0;

    // Function symbols by address (file addresses), in symbol-table order among equal values;
    // names point into the mapped string tables.
    struct symbol {
        uint64_t value;
        const char* name;
    };
    std::vector<symbol> symbols;
    struct mapping {
        void* base;
        size_t length;
    };
    std::vector<mapping> mappings;
};

struct image_list_node {
    elf_image image;
    std::atomic<image_list_node*> next{nullptr};
    image_list_node* prev = nullptr;
};

struct image_list {
    std::atomic_flag write_lock = ATOMIC_FLAG_INIT;
    std::atomic<image_list_node*> first{nullptr};
    image_list_node* last = nullptr;
    std::atomic<int32_t> reader_count{0};
};

// Parses the image whose ELF header lies at `header_address`: 0, 6 when the header cannot be
// read, 5 when it is not a 64-bit ELF header. An empty name stands for the executable.
int elf_image_init(elf_image* image, uintptr_t header_address, intptr_t slide, const char* name);
void elf_image_free(elf_image* image);

void image_list_init(image_list* list);
// Frees every node (no reader may be left).
void image_list_free(image_list* list);
// Brings the list in line with the loader's images: appends new ones in load order, removes
// those that went away. Healthy times only (it allocates and opens files).
void image_list_update(image_list* list);
// Parses and appends one image; the parser's result (a failed image is not added).
int image_list_append(image_list* list, uintptr_t header_address, intptr_t slide, const char* name);
// Unlinks the image of that header address and frees it once no reader is left.
void image_list_remove(image_list* list, uintptr_t header_address);

// Readers: mark the list as being read around every walk. Async-signal-safe.
void image_list_set_reading(image_list* list, bool reading);
image_list_node* image_list_next(image_list* list, image_list_node* current);
image_list_node* image_list_image_for_address(image_list* list, uint64_t address);

// The function at `pc`: calls `callback` with its address (loaded) and name (cut to 255 bytes)
// and answers 0; 8 when no function symbol lies at or below pc. Async-signal-safe.
using find_symbol_cb = void (*)(uint64_t address, const char* name, void* context);
int find_symbol(const elf_image* image, uint64_t pc, find_symbol_cb callback, void* context);
