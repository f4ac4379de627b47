#include "sdk/bekloft/BKCrashCapture.h"

#include "sdk/bekloft/BKCrashUpload.h"
#include "sdk/bekloft/BKEventManager.h"
#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKMsgPackFD.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKSessionManager.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/UncaughtExceptionHandler.h"
#include "platform/system/AsyncSafe.h"
#include "platform/system/CrashProcessFacts.h"
#include "platform/system/CrashThreads.h"
#include "platform/system/FrameCursor.h"
#include "platform/system/ImageList.h"
#include "platform/system/SignalNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// The handled signals: the six whose earlier handlers are kept and called, then SIGTRAP.
constexpr int ChainedSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGPIPE};
constexpr size_t ChainedCount = sizeof ChainedSignals / sizeof ChainedSignals[0];

// How long the crashing thread waits for the others to park before it walks them anyway.
constexpr int ParkingTimeoutMilliseconds = 250;

// Crash-time state: plain static storage, written at installation and only read by handlers.
char s_cachePath[BKCrashPathSize];
struct sigaction s_previous[ChainedCount];
bool s_hasPrevious[ChainedCount];
Foundation::UncaughtExceptionHandler s_previousExceptionHandler = nullptr;

constinit image_list s_images;
std::once_flag s_imagesMade;

// A line built in a fixed buffer; text past its end is dropped.
struct LineWriter {
    char* buffer;
    size_t size;
    size_t length;

    void append(const char* text, size_t count)
    {
        for (size_t i = 0; i < count && length + 1 < size; ++i)
            buffer[length++] = text[i];
        buffer[length] = 0;
    }
    void append(const char* text) { append(text, async_strlen(text)); }
    void appendHex(uint64_t value)
    {
        char digits[17];
        append(digits, async_format_hex(digits, value, 16));
    }
    void appendDecimal(int64_t value)
    {
        char digits[21];
        append(digits, async_format_int(digits, value));
    }
    // Pads the field that began at `start` with spaces to `width` columns; a longer field stays.
    void padField(size_t start, size_t width)
    {
        while (length < start + width && length + 1 < size)
            buffer[length++] = ' ';
        buffer[length] = 0;
    }
};

bool packKey(int fd, const char* key)
{
    return bk_fd_pack_raw(fd, key, async_strlen(key));
}

bool packUInt64(int fd, uint64_t value)
{
    uint8_t bytes[9];
    bytes[0] = 0xcf;
    for (int i = 8; i > 0; --i) {
        bytes[i] = uint8_t(value);
        value >>= 8;
    }
    return async_writen(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
}

// A return address lies in a loaded image's code, just after a call.
bool isReturnAddress(uint64_t address, void*)
{
    image_list_set_reading(&s_images, true);
    bool code = image_list_image_for_address(&s_images, address) != nullptr;
    image_list_set_reading(&s_images, false);
    return code && frame_follows_call(address);
}

size_t walk(const crash_machine_context* context, uintptr_t* buffer, size_t capacity, size_t skip)
{
    frame_cursor cursor;
    if (frame_cursor_init(&cursor, context) != FRAME_ESUCCESS)
        return 0;
    frame_cursor_set_code_check(&cursor, isReturnAddress, nullptr);
    size_t count = 0;
    bool first = true;
    while (count < capacity && frame_cursor_next(&cursor) == FRAME_ESUCCESS) {
        uint64_t pc = 0;
        if (frame_cursor_get_reg(&cursor, CRASH_REG_RIP, &pc) != FRAME_ESUCCESS)
            break;
        // The registers' own pc is where the thread stands; a return address is one past its call.
        uintptr_t address = first ? uintptr_t(pc) : uintptr_t(pc) - 1;
        first = false;
        if (skip > 0) {
            --skip;
            continue;
        }
        buffer[count++] = address;
    }
    while (count > 0 && (buffer[count - 1] == 0 || buffer[count - 1] == uintptr_t(-1)))
        --count;
    return count;
}

// A thread's key in the "stacktrace" map. The kernel keeps at most 15 bytes of a thread's name,
// so a key with the suffix below fits with room to spare.
constexpr size_t ThreadKeySize = 48;

// The keys already written into one "stacktrace" map; "primary_thread" is taken from the start.
struct ThreadKeys {
    char keys[System::CrashMaxThreads + 1][ThreadKeySize];
    size_t count;

    bool taken(const char* key) const
    {
        for (size_t i = 0; i < count; ++i)
            if (async_strncmp(keys[i], key, ThreadKeySize) == 0)
                return true;
        return false;
    }
    void add(const char* key)
    {
        if (count < System::CrashMaxThreads + 1)
            async_strlcpy(keys[count++], key, ThreadKeySize);
    }
};

// The thread's key: the name it was given, or "Thread " and its index in the thread list when it
// has none. A reader keeps the last of equal keys, so a name that is already in the map (two
// threads given one name) gets " (Thread <index>)" after it, which only this thread can have.
void threadKey(pid_t thread, size_t index, ThreadKeys* keys, char* key)
{
    char given[ThreadKeySize];
    System::threadGivenName(thread, given, sizeof given);
    LineWriter writer{key, ThreadKeySize, 0};
    if (given[0] != 0) {
        writer.append(given);
    } else {
        writer.append("Thread ");
        writer.appendDecimal(int64_t(index));
    }
    // Only a name made to look like another thread's suffix can be taken again.
    for (int attempt = 0; attempt < 4 && keys->taken(key); ++attempt) {
        writer.append(" (Thread ");
        writer.appendDecimal(int64_t(index));
        writer.append(")");
    }
    keys->add(key);
}

// "<cache>/backtrace.mpack" into the buffer; false when it does not fit.
bool crashFilePath(char* path, size_t size)
{
    LineWriter writer{path, size, 0};
    writer.append(s_cachePath);
    writer.append("/");
    writer.append(BKCrashFileName);
    return writer.length + 1 < size;
}

void callPrevious(const struct sigaction& previous, int signal, siginfo_t* info, void* context)
{
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
               previous.sa_handler != SIG_ERR) {
        previous.sa_handler(signal);
    }
}

// Tries the crash-time upload, closes the crash file and marks it when the service took it.
void deliverAndClose(int fd)
{
    bool sent = fd >= 0 && bk_send_crash_file(fd, s_cachePath) == 0;
    if (fd >= 0)
        ::close(fd);
    char path[BKCrashPathSize];
    if (sent && crashFilePath(path, sizeof path))
        bk_mark_file_sent(path);
}

} // namespace

void bk_install_crash_handlers()
{
    const std::string& cachePath = bk_cache_directory();
    if (cachePath.size() + 50 >= BKCrashPathSize) {
        BKLogFormat("**** Bekloft Error: Could not install crash handlers because cache path is too long.\n\n"
                    "cachePath = \"%@\"",
                    cachePath);
        return;
    }
    async_strlcpy(s_cachePath, cachePath.c_str(), sizeof s_cachePath);
    std::call_once(s_imagesMade, [] { image_list_init(&s_images); });
    image_list_update(&s_images);
    System::installThreadParking();
    async_read_memory_prepare();

    bk_archive_crash_file();

    Foundation::UncaughtExceptionHandler current = Foundation::getUncaughtExceptionHandler();
    if (s_previousExceptionHandler == nullptr && current != &bk_exception_handler)
        s_previousExceptionHandler = current;
    Foundation::setUncaughtExceptionHandler(&bk_exception_handler);

    if (int code = System::installAlternateSignalStack(BKAlternateStackSize)) {
        errno = code;
        std::perror("sigaltstack");
    }

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_sigaction = bk_signal_handler;
    for (size_t i = 0; i < ChainedCount; ++i) {
        struct sigaction current {};
        if (::sigaction(ChainedSignals[i], nullptr, &current) == 0) {
            bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == bk_signal_handler;
            bool trivial = !(current.sa_flags & SA_SIGINFO) &&
                           (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN ||
                            current.sa_handler == SIG_ERR);
            if (!ours && !trivial) {
                s_previous[i] = current;
                s_hasPrevious[i] = true;
            }
        }
        ::sigaction(ChainedSignals[i], &action, nullptr);
    }
    ::sigaction(SIGTRAP, &action, nullptr);

    BKLogFormat("Bekloft: Crash Handlers are installed");
}

void bk_reset_crash_handlers()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal : ChainedSignals)
        ::sigaction(signal, &byDefault, nullptr);
    ::sigaction(SIGTRAP, &byDefault, nullptr);
}

void bk_signal_handler(int signal, siginfo_t* info, void* context)
{
    bk_reset_crash_handlers();
    auto* ucontext = static_cast<ucontext_t*>(context);
    char path[BKCrashPathSize];
    int fd = crashFilePath(path, sizeof path) ? bk_open_crash_file(path) : -1;

    crash_machine_context registers;
    crash_context_from_ucontext(ucontext, &registers);
    bk_write_stack_traces(fd, nullptr, 0, &registers);
    packKey(fd, "crashtype");
    packKey(fd, "signal");
    packKey(fd, "signal");
    const char* name = signal_name(signal);
    packKey(fd, name != nullptr ? name : "");
    packKey(fd, "register_state");
    const auto& gregs = ucontext->uc_mcontext.gregs;
    bk_write_register_state(fd, &registers, uint64_t(gregs[REG_TRAPNO]), uint64_t(gregs[REG_ERR]),
                            uint64_t(gregs[REG_CR2]));
    packKey(fd, "image_list");
    bk_write_image_list(fd);
    bk_write_session_end_and_log(fd);

    for (size_t i = 0; i < ChainedCount; ++i)
        if (ChainedSignals[i] == signal && s_hasPrevious[i])
            callPrevious(s_previous[i], signal, info, context);

    deliverAndClose(fd);
    // Blocked while this handler runs; delivered by the default action once it returns.
    ::raise(signal);
}

void bk_exception_handler(const Foundation::Exception& exception)
{
    bk_reset_crash_handlers();
    char path[BKCrashPathSize];
    int fd = crashFilePath(path, sizeof path) ? bk_open_crash_file(path) : -1;

    uintptr_t addresses[BKMaxFrames];
    const auto& stack = exception.callStackReturnAddresses();
    size_t count = stack.size() < BKMaxFrames ? stack.size() : BKMaxFrames;
    for (size_t i = 0; i < count; ++i)
        addresses[i] = stack[i];
    bk_write_stack_traces(fd, count > 0 ? addresses : nullptr, count, nullptr);
    packKey(fd, "crashtype");
    packKey(fd, "exception");
    packKey(fd, "exception");
    bk_fd_pack_raw(fd, exception.reason().data(), exception.reason().size());
    packKey(fd, "register_state");
    ucontext_t own;
    crash_machine_context registers{};
    if (::getcontext(&own) == 0)
        crash_context_from_ucontext(&own, &registers);
    bk_write_register_state(fd, &registers, 0, 0, 0);
    packKey(fd, "image_list");
    bk_write_image_list(fd);
    bk_write_session_end_and_log(fd);

    if (s_previousExceptionHandler != nullptr)
        s_previousExceptionHandler(exception);

    deliverAndClose(fd);
}

int bk_open_crash_file(const char* path)
{
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bk_copy_start_network_data(fd, s_cachePath);
    packKey(fd, "events");
    bk_fd_pack_array_header(fd, 2);
    bk_write_crash_session_event(fd, "crash", 5, s_cachePath, nullptr, 0);
    packKey(fd, "stacktrace");
    return fd;
}

void bk_write_stack_traces(int fd, const uintptr_t* addresses, size_t count,
                           const crash_machine_context* crashContext)
{
    pid_t threads[System::CrashMaxThreads];
    size_t threadCount = System::listThreads(threads, System::CrashMaxThreads);
    pid_t self = System::currentThreadId();
    bool selfListed = false;
    for (size_t i = 0; i < threadCount; ++i)
        selfListed = selfListed || threads[i] == self;
    bool suspended = System::suspendThreads(threads, threadCount, ParkingTimeoutMilliseconds);

    bk_fd_pack_map_header(fd, uint32_t(threadCount + (selfListed ? 1 : 0)));
    ThreadKeys keys;
    keys.count = 0;
    keys.add("primary_thread");
    for (size_t i = 0; i < threadCount; ++i) {
        char name[ThreadKeySize];
        threadKey(threads[i], i, &keys, name);
        uintptr_t frames[BKMaxFrames];
        const uintptr_t* list = frames;
        size_t frameCount = 0;
        if (threads[i] == self) {
            packKey(fd, "primary_thread");
            packKey(fd, name);
            if (addresses != nullptr) {
                list = addresses;
                frameCount = count;
            } else {
                frameCount = bk_backtrace(self, crashContext, frames, BKMaxFrames);
            }
        } else {
            frameCount = bk_backtrace(threads[i], nullptr, frames, BKMaxFrames);
        }
        packKey(fd, name);
        bk_write_frames(fd, list, frameCount);
    }
    if (suspended)
        System::resumeThreads();
}

__attribute__((noinline)) size_t bk_backtrace(pid_t thread, const crash_machine_context* context,
                                              uintptr_t* buffer, size_t capacity)
{
    if (context != nullptr)
        return walk(context, buffer, capacity, 0);
    crash_machine_context registers{};
    if (thread == System::currentThreadId()) {
        ucontext_t own;
        if (::getcontext(&own) != 0)
            return 0;
        crash_context_from_ucontext(&own, &registers);
        // The first frame is this function's own.
        return walk(&registers, buffer, capacity, 1);
    }
    if (!System::parkedThreadContext(thread, &registers))
        return 0;
    return walk(&registers, buffer, capacity, 0);
}

void bk_lookup_symbol(bk_symbol_info* info)
{
    info->image_path = nullptr;
    info->image_header = 0;
    info->symbol_name[0] = 0;
    info->distance = 0;
    image_list_set_reading(&s_images, true);
    if (image_list_node* node = image_list_image_for_address(&s_images, info->address)) {
        info->image_path = node->image.name.c_str();
        info->image_header = node->image.header_address;
        find_symbol(
            &node->image, info->address,
            [](uint64_t address, const char* name, void* context) {
                auto* record = static_cast<bk_symbol_info*>(context);
                async_strlcpy(record->symbol_name, name, sizeof record->symbol_name);
                record->distance = record->address - address;
            },
            info);
    }
    image_list_set_reading(&s_images, false);
}

bool bk_write_frames(int fd, const uintptr_t* addresses, size_t count)
{
    bool ok = bk_fd_pack_array_header(fd, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        bk_symbol_info info{};
        info.address = addresses[i];
        bk_lookup_symbol(&info);
        char line[BKCrashLineSize];
        size_t length = bk_format_frame_line(line, sizeof line, i, info.image_path, info.address,
                                             info.symbol_name, info.distance);
        ok = bk_fd_pack_raw(fd, line, length) && ok;
    }
    return ok;
}

bool bk_write_image_list(int fd)
{
    image_list_set_reading(&s_images, true);
    uint32_t count = 0;
    for (auto* node = image_list_next(&s_images, nullptr); node; node = image_list_next(&s_images, node))
        ++count;
    bool ok = bk_fd_pack_array_header(fd, count);
    for (auto* node = image_list_next(&s_images, nullptr); node && count > 0;
         node = image_list_next(&s_images, node), --count) {
        const elf_image& image = node->image;
        char line[BKCrashLineSize];
        // The build id is cut to the 16 bytes of a UUID.
        size_t length = bk_format_image_line(line, sizeof line, image.header_address,
                                             image.header_address + image.text_size, image.name.c_str(),
                                             bk_processor_name(image.cpu_type, image.cpu_subtype), image.uuid,
                                             image.uuid_len < 16 ? image.uuid_len : 16);
        ok = bk_fd_pack_raw(fd, line, length) && ok;
    }
    image_list_set_reading(&s_images, false);
    return ok;
}

bool bk_write_register_state(int fd, const crash_machine_context* registers, uint64_t trapno, uint64_t err,
                             uint64_t cr2)
{
    bool ok = bk_fd_pack_map_header(fd, CRASH_REG_COUNT + 3);
    for (int i = 0; i < CRASH_REG_COUNT; ++i)
        ok = ok && packKey(fd, frame_reg_name(i)) && packUInt64(fd, registers->regs[i]);
    ok = ok && packKey(fd, "trapno") && packUInt64(fd, trapno);
    ok = ok && packKey(fd, "err") && packUInt64(fd, err);
    ok = ok && packKey(fd, "cr2") && packUInt64(fd, cr2);
    return ok;
}

bool bk_write_session_end_and_log(int fd)
{
    char sessionID[51];
    sessionID[0] = 0;
    bool ok = bk_write_crash_session_event(fd, "session_end", 1, s_cachePath, sessionID, sizeof sessionID);
    ok = packKey(fd, "log") && ok;
    off_t before = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    if (sessionID[0] != 0 && bk_write_log_to_fd(s_cachePath, sessionID, fd, true, nullptr) == 0) {
        bk_mark_log_sent(s_cachePath, sessionID);
        bk_mark_session_sent(s_cachePath, sessionID);
        return ok;
    }
    // A log cut off halfway is left as it is; with nothing of it written the value is [].
    if (fd >= 0 && ::lseek(fd, 0, SEEK_CUR) == before)
        return bk_fd_pack_array_header(fd, 0) && ok;
    return false;
}

size_t bk_format_frame_line(char* buffer, size_t size, size_t index, const char* imagePath, uint64_t address,
                            const char* symbol, uint64_t distance)
{
    LineWriter line{buffer, size, 0};
    line.appendDecimal(int64_t(index));
    line.padField(0, 4);
    size_t nameStart = line.length;
    if (imagePath != nullptr)
        line.append(async_last_path_component(imagePath));
    line.padField(nameStart, 36);
    line.append("0x");
    line.appendHex(address);
    line.append(" ");
    if (symbol != nullptr && symbol[0] != 0)
        line.append(symbol[0] == '_' ? symbol + 1 : symbol);
    else
        line.append(" ");
    line.append(" + ");
    line.appendDecimal(symbol != nullptr && symbol[0] != 0 ? int64_t(distance) : 0);
    return line.length;
}

size_t bk_format_image_line(char* buffer, size_t size, uint64_t header, uint64_t end, const char* path,
                            const char* processor, const uint8_t* uuid, size_t uuidLength)
{
    LineWriter line{buffer, size, 0};
    line.append("0x");
    line.appendHex(header);
    line.append(" - 0x");
    line.appendHex(end);
    line.append(" ");
    line.append(async_last_path_component(path));
    line.append(" ");
    line.append(processor);
    line.append("  <");
    for (size_t i = 0; i < uuidLength; ++i) {
        char digits[3];
        line.append(digits, async_format_hex(digits, uuid[i], 2));
    }
    line.append("> ");
    line.append(path);
    return line.length;
}

const char* bk_processor_name(uint64_t cpuType, uint64_t cpuSubtype)
{
    constexpr uint64_t ArmType = 12;
    constexpr uint64_t X86_64Type = 0x1000007;
    if (cpuType == X86_64Type)
        return "x86_64";
    if (cpuType != ArmType)
        return "";
    switch (cpuSubtype) {
    case 0:
        return "arm";
    case 5:
        return "armv4t";
    case 6:
        return "armv6";
    case 7:
        return "armv5tej";
    case 8:
        return "armxscale";
    case 9:
        return "armv7";
    case 11:
        return "armv7s";
    default:
        return "";
    }
}

size_t bk_line_length(const char* text)
{
    size_t length = 0;
    while (text[length] != 0 && text[length] != '\r' && text[length] != '\n')
        ++length;
    return length;
}
