#include "sdk/zorvel/crash/CrashWriter.h"

#include "platform/foundation/Exception.h"
#include "platform/system/CrashThreads.h"
#include "platform/system/FrameCursor.h"
#include "platform/system/SignalNames.h"
#include "platform/system/Sysctl.h"
#include "sdk/zorvel/crash/CrashFieldPack.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Field numbers of the report's messages.
enum ReportField : uint32_t {
    ReportSystemInfo = 1,
    ReportApplicationInfo = 2,
    ReportThreads = 3,
    ReportBinaryImages = 4,
    ReportException = 5,
    ReportSignal = 6,
    ReportProcessInfo = 7,
    ReportMachineInfo = 8,
    ReportReportInfo = 9,
};

constexpr uint32_t OperatingSystemLinux = 4;
constexpr uint32_t ArchitectureX86_64 = 1;
constexpr uint32_t TypeEncodingMach = 1;
// How long other threads get to park, unless the writer says otherwise: short enough that a
// report never outlives a watchdog.
constexpr int ParkingTimeoutMilliseconds = 250;

// Each section writer answers the bytes its fields take, and writes them when given a file.
size_t packString(async_file* file, uint32_t field, const char* text)
{
    return crash_field_pack(file, field, CRASH_TYPE_STRING, text);
}
size_t packUInt64(async_file* file, uint32_t field, uint64_t value)
{
    return crash_field_pack(file, field, CRASH_TYPE_UINT64, &value);
}
size_t packUInt32(async_file* file, uint32_t field, uint32_t value)
{
    return crash_field_pack(file, field, CRASH_TYPE_UINT32, &value);
}
size_t packEnum(async_file* file, uint32_t field, uint32_t value)
{
    return crash_field_pack(file, field, CRASH_TYPE_ENUM, &value);
}
size_t packBool(async_file* file, uint32_t field, bool value)
{
    uint8_t byte = value ? 1 : 0;
    return crash_field_pack(file, field, CRASH_TYPE_BOOL, &byte);
}

// A nested message: its tag and size, then (with a file) its body, written by `body` once
// without a file to learn the size and once with it.
template <class Body> size_t packMessage(async_file* file, uint32_t field, const Body& body)
{
    auto size = uint32_t(body(nullptr));
    size_t head = crash_field_pack(file, field, CRASH_TYPE_MESSAGE, &size);
    if (file != nullptr)
        body(file);
    return head + size;
}

// The bytes a nested message of `size` body bytes takes as a field below number 16.
size_t messageFieldSize(size_t size)
{
    return 1 + crash_varint_size(size) + size;
}

size_t packProcessor(async_file* file, uint32_t field, uint64_t type, uint64_t subtype)
{
    return packMessage(file, field, [&](async_file* f) {
        return packEnum(f, 1, TypeEncodingMach) + packUInt64(f, 2, type) + packUInt64(f, 3, subtype);
    });
}

// A frame: its pc and, when an image holds it and names it, its symbol.
size_t packFrame(async_file* file, uint32_t field, uint64_t pc, image_list* images)
{
    struct Symbol {
        char name[256];
        uint64_t start;
        bool found;
    } symbol{};
    image_list_set_reading(images, true);
    if (image_list_node* node = image_list_image_for_address(images, pc))
        find_symbol(
            &node->image, pc,
            [](uint64_t address, const char* name, void* context) {
                auto* s = static_cast<Symbol*>(context);
                async_strlcpy(s->name, name, sizeof s->name);
                s->start = address;
                s->found = true;
            },
            &symbol);
    image_list_set_reading(images, false);
    return packMessage(file, field, [&](async_file* f) {
        size_t size = packUInt64(f, 3, pc);
        if (symbol.found)
            size += packMessage(f, 6, [&](async_file* g) {
                return packString(g, 1, symbol.name) + packUInt64(g, 2, symbol.start);
            });
        return size;
    });
}

// Walks a thread's stack, handing each pc to `visit` until it answers false; at most
// CrashMaxFrames.
// Whether an address lies in the code of a listed image.
bool isCode(uint64_t address, void* context)
{
    auto* images = static_cast<image_list*>(context);
    image_list_set_reading(images, true);
    bool code = image_list_image_for_address(images, address) != nullptr;
    image_list_set_reading(images, false);
    return code;
}

template <class Visit>
void walkFrames(const crash_machine_context* context, image_list* images, const Visit& visit)
{
    frame_cursor cursor;
    frame_cursor_init(&cursor, context);
    frame_cursor_set_code_check(&cursor, isCode, images);
    for (size_t count = 0; count < CrashMaxFrames && frame_cursor_next(&cursor) == FRAME_ESUCCESS; ++count) {
        uint64_t pc = 0;
        if (frame_cursor_get_reg(&cursor, CRASH_REG_RIP, &pc) != FRAME_ESUCCESS || !visit(pc))
            break;
    }
}

size_t packRegisters(async_file* file, const crash_machine_context* context)
{
    size_t size = 0;
    for (int reg = 0; reg < CRASH_REG_COUNT; ++reg)
        size += packMessage(file, 4, [&](async_file* f) {
            return packString(f, 1, frame_reg_name(reg)) + packUInt64(f, 2, context->regs[reg]);
        });
    return size;
}

// One thread with at most `maxFrames` frames. The registers come before the frames so that a
// crashed thread cut short by the limit still has them.
size_t packThreadBody(async_file* file, uint32_t number, bool crashed, const crash_machine_context* context,
                      size_t maxFrames, image_list* images)
{
    size_t size = packUInt32(file, 1, number) + packBool(file, 3, crashed);
    if (context == nullptr)
        return size;
    if (crashed)
        size += packRegisters(file, context);
    size_t written = 0;
    walkFrames(context, images, [&](uint64_t pc) {
        if (written == maxFrames)
            return false;
        size += packFrame(file, 2, pc, images);
        ++written;
        return true;
    });
    return size;
}

// How many frames of a thread fit in `budget` bytes of the report with the thread's own tag and
// length; -1 when not even the thread without frames fits.
long planFrames(size_t fixedBody, size_t budget, const crash_machine_context* context, image_list* images)
{
    if (messageFieldSize(fixedBody) > budget)
        return -1;
    size_t body = fixedBody;
    long frames = 0;
    if (context != nullptr)
        walkFrames(context, images, [&](uint64_t pc) {
            size_t frame = packFrame(nullptr, 2, pc, images);
            if (messageFieldSize(body + frame) > budget)
                return false;
            body += frame;
            ++frames;
            return true;
        });
    return frames;
}

size_t remaining(const async_file* file)
{
    if (file == nullptr || file->limit == 0)
        return size_t(1) << 40;
    return file->total >= file->limit ? 0 : size_t(file->limit - file->total);
}

size_t packException(async_file* file, const crash_writer* writer, size_t maxFrames, image_list* images)
{
    const auto& exception = writer->uncaught_exception;
    return packMessage(file, ReportException, [&](async_file* f) {
        size_t size = packString(f, 1, exception.name) + packString(f, 2, exception.reason);
        size_t count = exception.call_stack_count < maxFrames ? exception.call_stack_count : maxFrames;
        for (size_t i = 0; i < count; ++i)
            size += packFrame(f, 3, exception.call_stack[i], images);
        return size;
    });
}

size_t packImage(async_file* file, const elf_image* image)
{
    return packMessage(file, ReportBinaryImages, [&](async_file* f) {
        size_t size = packUInt64(f, 2, image->text_size) + packUInt64(f, 1, image->header_address) +
                      packString(f, 3, image->name.c_str());
        if (image->uuid_len > 0) {
            crash_bytes uuid{image->uuid_len, image->uuid};
            size += crash_field_pack(f, 4, CRASH_TYPE_BYTES, &uuid);
        }
        return size + packProcessor(f, 5, image->cpu_type, image->cpu_subtype);
    });
}

size_t packSignal(async_file* file, const siginfo_t* signal)
{
    char number[24];
    const char* name = signal_name(signal->si_signo);
    if (name == nullptr) {
        number[0] = '#';
        async_format_int(number + 1, signal->si_signo);
        name = number;
    }
    char codeNumber[24];
    const char* code = signal_code_name(signal->si_signo, signal->si_code);
    if (code == nullptr) {
        codeNumber[0] = '#';
        async_format_int(codeNumber + 1, signal->si_code);
        code = codeNumber;
    }
    // Only a fault (a positive code) fills si_addr; for a signal sent by a process the same
    // bytes hold its sender.
    uint64_t address = signal->si_code > 0 ? reinterpret_cast<uint64_t>(signal->si_addr) : 0;
    return packMessage(file, ReportSignal, [&](async_file* f) {
        return packString(f, 1, name) + packString(f, 2, code) + packUInt64(f, 3, address);
    });
}

void writeFacts(async_file* file, const crash_writer* writer)
{
    packMessage(file, ReportReportInfo,
                [&](async_file* f) { return packBool(f, 1, writer->user_requested); });
    time_t now = ::time(nullptr);
    auto timestamp = int64_t(now == time_t(-1) ? 0 : now);
    packMessage(file, ReportSystemInfo, [&](async_file* f) {
        size_t size = packEnum(f, 1, OperatingSystemLinux) + packString(f, 2, writer->os_version);
        if (writer->os_build[0] != 0)
            size += packString(f, 5, writer->os_build);
        return size + packEnum(f, 3, ArchitectureX86_64) +
               crash_field_pack(f, 4, CRASH_TYPE_INT64, &timestamp);
    });
    packMessage(file, ReportMachineInfo, [&](async_file* f) {
        size_t size = writer->model[0] != 0 ? packString(f, 1, writer->model) : 0;
        return size + packProcessor(f, 2, writer->cpu_type, writer->cpu_subtype) +
               packUInt32(f, 3, writer->processor_count) + packUInt32(f, 4, writer->logical_processor_count);
    });
    packMessage(file, ReportApplicationInfo, [&](async_file* f) {
        return packString(f, 1, writer->identifier) + packString(f, 2, writer->version);
    });
    const auto& process = writer->process;
    packMessage(file, ReportProcessInfo, [&](async_file* f) {
        size_t size = 0;
        if (process.name[0] != 0)
            size += packString(f, 1, process.name);
        size += packUInt32(f, 2, uint32_t(process.pid));
        if (process.path[0] != 0)
            size += packString(f, 3, process.path);
        if (process.parentName[0] != 0)
            size += packString(f, 4, process.parentName);
        return size + packUInt32(f, 5, uint32_t(process.parentPid)) + packBool(f, 6, writer->native);
    });
}

char* copyText(const char* text)
{
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

int crash_writer_init(crash_writer* writer, const char* identifier, const char* version, bool userRequested)
{
    *writer = crash_writer{};
    writer->user_requested = userRequested;
    async_strlcpy(writer->identifier, identifier, sizeof writer->identifier);
    async_strlcpy(writer->version, version, sizeof writer->version);
    System::readCrashProcessFacts(&writer->process);
    async_strlcpy(writer->os_version, writer->process.osRelease, sizeof writer->os_version);
    async_strlcpy(writer->os_build, writer->process.osVersion, sizeof writer->os_build);
    if (auto model = System::sysctlString("hw.machine"))
        async_strlcpy(writer->model, model->c_str(), sizeof writer->model);
    writer->cpu_type = 0x1000007;
    writer->cpu_subtype = 3;
    writer->processor_count = uint32_t(System::sysctlInt("hw.physicalcpu_max").value_or(0));
    writer->logical_processor_count = uint32_t(System::sysctlInt("hw.logicalcpu_max").value_or(0));
    writer->native = true;
    writer->parking_timeout_ms = ParkingTimeoutMilliseconds;
    System::installThreadParking();
    async_read_memory_prepare();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return CRASH_ESUCCESS;
}

void zvcrash_log_writer_set_exception_info(crash_writer* writer, const char* name, const char* reason,
                                           const uintptr_t* callStack, size_t count)
{
    auto& exception = writer->uncaught_exception;
    if (exception.has_exception)
        std::abort();
    exception.has_exception = true;
    exception.name = copyText(name);
    exception.reason = copyText(reason);
    if (callStack != nullptr && count > 0) {
        exception.call_stack = static_cast<uintptr_t*>(std::malloc(count * sizeof(uintptr_t)));
        std::memcpy(exception.call_stack, callStack, count * sizeof(uintptr_t));
        exception.call_stack_count = count;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void zvcrash_log_writer_set_exception(crash_writer* writer, const Foundation::Exception& exception)
{
    const auto& stack = exception.callStackReturnAddresses();
    zvcrash_log_writer_set_exception_info(writer, exception.name().c_str(), exception.reason().c_str(),
                                          stack.data(), stack.size());
}

int crash_writer_write_report(crash_writer* writer, pid_t crashedThread, image_list* images, async_file* file,
                              const siginfo_t* signal, const crash_machine_context* context)
{
    pid_t threads[System::CrashMaxThreads];
    size_t threadCount = System::listThreads(threads, System::CrashMaxThreads);
    bool suspended = System::suspendThreads(threads, threadCount, writer->parking_timeout_ms);
    pid_t self = System::currentThreadId();

    async_file_write(file, "zvcrash", 7);
    uint8_t version = 1;
    async_file_write(file, &version, 1);
    writeFacts(file, writer);
    packSignal(file, signal);

    // The image list's room, kept back from the exception and the threads; never more than half
    // of what is left, so a process with very many images still gets its threads.
    size_t imagesSize = 0;
    image_list_set_reading(images, true);
    for (auto* node = image_list_next(images, nullptr); node; node = image_list_next(images, node))
        imagesSize += packImage(nullptr, &node->image);
    image_list_set_reading(images, false);
    size_t reserve = imagesSize < remaining(file) / 2 ? imagesSize : remaining(file) / 2;
    auto budget = [&] {
        size_t left = remaining(file);
        return left > reserve ? left - reserve : 0;
    };

    if (writer->uncaught_exception.has_exception) {
        const auto& exception = writer->uncaught_exception;
        // The exception may take half of what is left for it; the rest is the threads'.
        size_t allowed = budget() / 2;
        size_t body = packString(nullptr, 1, exception.name) + packString(nullptr, 2, exception.reason);
        if (messageFieldSize(body) <= allowed) {
            size_t frames = 0;
            size_t count =
                exception.call_stack_count < CrashMaxFrames ? exception.call_stack_count : CrashMaxFrames;
            for (; frames < count; ++frames) {
                size_t frame = packFrame(nullptr, 3, exception.call_stack[frames], images);
                if (messageFieldSize(body + frame) > allowed)
                    break;
                body += frame;
            }
            packException(file, writer, frames, images);
        }
    }

    // The crashed thread first, then the others in the kernel's order.
    uint32_t number = 0;
    auto writeThread = [&](pid_t thread) {
        bool crashed = thread == crashedThread;
        crash_machine_context parked;
        const crash_machine_context* registers = nullptr;
        if (thread == self)
            registers = context;
        else if (suspended && System::parkedThreadContext(thread, &parked))
            registers = &parked;
        size_t fixed = packThreadBody(nullptr, number, crashed, registers, 0, images);
        long frames = planFrames(fixed, budget(), registers, images);
        if (frames < 0)
            return;
        packMessage(file, ReportThreads, [&](async_file* f) {
            return packThreadBody(f, number, crashed, registers, size_t(frames), images);
        });
        ++number;
    };
    bool crashedListed = false;
    for (size_t i = 0; i < threadCount; ++i)
        crashedListed = crashedListed || threads[i] == crashedThread;
    if (crashedListed && !(crashedThread == self && context == nullptr))
        writeThread(crashedThread);
    for (size_t i = 0; i < threadCount; ++i) {
        // The calling thread is part of the report only when its registers were given.
        if (threads[i] == crashedThread || (threads[i] == self && context == nullptr))
            continue;
        writeThread(threads[i]);
    }

    image_list_set_reading(images, true);
    for (auto* node = image_list_next(images, nullptr); node; node = image_list_next(images, node))
        if (packImage(nullptr, &node->image) <= remaining(file))
            packImage(file, &node->image);
    image_list_set_reading(images, false);

    if (suspended)
        System::resumeThreads();
    return CRASH_ESUCCESS;
}

// Called by the capture routine below with the registers it saved.
extern "C" int crash_writer_write_captured_thread(crash_writer* writer, image_list* images, async_file* file,
                                                  const siginfo_t* signal, const uint64_t* registers)
{
    crash_machine_context context;
    for (int i = 0; i < CRASH_REG_COUNT; ++i)
        context.regs[i] = registers[i];
    return crash_writer_write_report(writer, System::currentThreadId(), images, file, signal, &context);
}

// The capture: saves the general registers as they are on entry into a record on its own
// frame, in the report's order, with rbp, rsp and rip replaced by the caller's frame pointer,
// its stack pointer after the call returns and the return address, so the walk starts in the
// caller. The four arguments pass through unchanged; the record is the fifth.
asm(R"(
    .text
    .globl crash_writer_write_current_thread
    .type crash_writer_write_current_thread, @function
crash_writer_write_current_thread:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $176, %rsp
    movq %rax, 0(%rsp)
    movq %rbx, 8(%rsp)
    movq %rcx, 16(%rsp)
    movq %rdx, 24(%rsp)
    movq %rdi, 32(%rsp)
    movq %rsi, 40(%rsp)
    movq 0(%rbp), %rax
    movq %rax, 48(%rsp)
    leaq 16(%rbp), %rax
    movq %rax, 56(%rsp)
    movq %r8, 64(%rsp)
    movq %r9, 72(%rsp)
    movq %r10, 80(%rsp)
    movq %r11, 88(%rsp)
    movq %r12, 96(%rsp)
    movq %r13, 104(%rsp)
    movq %r14, 112(%rsp)
    movq %r15, 120(%rsp)
    movq 8(%rbp), %rax
    movq %rax, 128(%rsp)
    pushfq
    popq %rax
    movq %rax, 136(%rsp)
    xorl %eax, %eax
    movw %cs, %ax
    movq %rax, 144(%rsp)
    movw %fs, %ax
    movq %rax, 152(%rsp)
    movw %gs, %ax
    movq %rax, 160(%rsp)
    movq %rsp, %r8
    call crash_writer_write_captured_thread
    leave
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size crash_writer_write_current_thread, .-crash_writer_write_current_thread
)");

int crash_writer_close(crash_writer*)
{
    return CRASH_ESUCCESS;
}

void crash_writer_free(crash_writer* writer)
{
    auto& exception = writer->uncaught_exception;
    if (exception.has_exception) {
        std::free(exception.name);
        std::free(exception.reason);
        std::free(exception.call_stack);
        exception = {};
    }
}
