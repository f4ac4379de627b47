// Downloads to a file: how the answer to a resumed download is taken, the temporary file (and
// the inflated copy) being written, the move into place, and the removal of temporary files.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpApplicationSupport.h"
#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPMessage.h"

using namespace Foundation;

namespace {

// The first byte a "Content-Range: bytes first-last/total" answer carries; nothing for
// "bytes */total" or text that is no range.
std::optional<uint64_t> contentRangeStart(const std::string& header)
{
    auto text = trim(header);
    if (!hasPrefix(lowercase(text), "bytes"))
        return std::nullopt;
    size_t i = 5;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    return httpParseDecimalCount(std::string_view(text).substr(i));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Resuming a download

bool HttpRequest::sentRangeHeader() const
{
    auto request = message();
    return request && request->headerFieldValue("Range").has_value();
}

// How the answer to a resumed download is taken. Only a 206 whose range starts where the
// partial file ends is appended; any other success rewrites the file from the start; an
// unsatisfiable range, or a range that starts elsewhere, restarts the download without one
// (the partial file no longer matches the resource); any other answer (an error page)
// leaves the partial file as it is and is kept in memory, never written into the file.
HttpRequest::ResumeAnswer HttpRequest::resumeAnswerForResponse() const
{
    if (!allowResumeForFileDownloads() || !downloadDestinationPath() || !temporaryFileDownloadPath() ||
        !sentRangeHeader() || partialDownloadSize() == 0)
        return ResumeAnswer::None;
    int status = responseStatusCode();
    if (status == 206) {
        auto range = responseHeader("Content-Range");
        auto start = range ? contentRangeStart(*range) : std::nullopt;
        return start && *start == partialDownloadSize() ? ResumeAnswer::Append : ResumeAnswer::Restart;
    }
    if (status == 416)
        return ResumeAnswer::Restart;
    if (status >= 200 && status < 300)
        return ResumeAnswer::Rewrite;
    return ResumeAnswer::KeepPartial;
}

void HttpRequest::restartDownloadWithoutRange()
{
    auto keep = self();
    {
        std::lock_guard cancelled(m_cancelledLock);
        if (error() || cancelledFlag())
            return;
        m_restartPending = false;
        if (auto temporary = temporaryFileDownloadPath()) {
            ErrorPtr fileError;
            if (!removeFileAtPath(*temporary, &fileError)) {
                failWithError(fileError);
                return;
            }
        }
        setPartialDownloadSize(0);
        {
            std::lock_guard lock(m_fieldsMutex);
            if (m_requestHeaders)
                m_requestHeaders->remove("Range");
        }
        if (auto request = message())
            request->setHeaderFieldValue("Range", std::nullopt);
    }
    startRequest();
}

// ---------------------------------------------------------------------------------------
// The temporary file

bool HttpRequest::openDownloadOutputs()
{
    auto temporary = temporaryFileDownloadPath();
    bool append = false;
    if (temporary) {
        if (m_resumeAnswer == ResumeAnswer::Append) {
            append = true;
        } else if (m_resumeAnswer == ResumeAnswer::Rewrite) {
            // The server sent the whole body again.
            incrementDownloadSizeBy(-int64_t(partialDownloadSize()));
            setPartialDownloadSize(0);
        }
    } else {
        temporary = httpTemporaryFilePath();
        setTemporaryFileDownloadPath(temporary);
    }
    auto output = OutputStream::toFileAtPath(*temporary, append);
    output->open();
    {
        std::lock_guard lock(m_fieldsMutex);
        m_fileDownloadOutputStream = output;
    }
    HttpApplicationSupport::shared()->addSkipBackupAttributeToItemAtPath(*temporary);

    if (isResponseCompressed() && !shouldWaitToInflateCompressedResponses()) {
        auto inflatedPath = temporaryUncompressedDataDownloadPath();
        if (!inflatedPath) {
            inflatedPath = httpTemporaryFilePath();
            setTemporaryUncompressedDataDownloadPath(inflatedPath);
        }
        auto inflatedOutput = OutputStream::toFileAtPath(*inflatedPath, append);
        inflatedOutput->open();
        std::lock_guard lock(m_fieldsMutex);
        m_inflatedFileDownloadOutputStream = inflatedOutput;
    }
    return true;
}

void HttpRequest::closeDownloadOutputs()
{
    std::shared_ptr<OutputStream> output, inflatedOutput;
    {
        std::lock_guard lock(m_fieldsMutex);
        output = std::move(m_fileDownloadOutputStream);
        inflatedOutput = std::move(m_inflatedFileDownloadOutputStream);
    }
    if (output)
        output->close();
    if (inflatedOutput)
        inflatedOutput->close();
}

void HttpRequest::finishDownloadFile(ErrorPtr& fileError)
{
    auto destination = downloadDestinationPath();
    auto temporary = temporaryFileDownloadPath();
    if (!destination || !temporary)
        return;
    if (isResponseCompressed() && shouldWaitToInflateCompressedResponses()) {
        // Inflated into a file of its own first: a body that does not inflate leaves an
        // older file at the destination as it was.
        std::string inflated = httpTemporaryFilePath();
        if (HttpDataDecompressor::uncompressDataFromFile(*temporary, inflated, &fileError))
            moveIntoPlace(inflated, *destination, fileError);
        removeFileAtPath(inflated);
        removeTemporaryDownloadFile();
    } else if (isResponseCompressed()) {
        if (auto inflated = temporaryUncompressedDataDownloadPath()) {
            moveIntoPlace(*inflated, *destination, fileError);
            removeFileAtPath(*inflated);
        }
        setTemporaryUncompressedDataDownloadPath(std::nullopt);
        removeTemporaryDownloadFile();
    } else {
        moveIntoPlace(*temporary, *destination, fileError);
        setTemporaryFileDownloadPath(std::nullopt);
    }
}

bool HttpRequest::moveIntoPlace(const std::string& source, const std::string& destination,
                                ErrorPtr& fileError)
{
    // One replacing step: the destination holds the older file or the new one at every moment,
    // and only ever changes by a successful move.
    ErrorPtr moveError;
    if (FileManager::defaultManager().replaceItemAtPath(destination, source, &moveError))
        return true;
    fileError = makeHttpRequestError(HttpRequestFileError,
                                     format(HttpRequestErrorText::FileMove, source, destination), moveError);
    return false;
}

// ---------------------------------------------------------------------------------------
// Temporary files

bool HttpRequest::removeTemporaryFile(const std::optional<std::string>& path,
                                      void (HttpRequest::*forget)(std::optional<std::string>))
{
    if (!path)
        return true;
    ErrorPtr removeError;
    bool removed = removeFileAtPath(*path, &removeError);
    if (!removed)
        failWithError(removeError);
    (this->*forget)(std::nullopt);
    return removed;
}

bool HttpRequest::removeTemporaryDownloadFile()
{
    return removeTemporaryFile(temporaryFileDownloadPath(), &HttpRequest::setTemporaryFileDownloadPath);
}

bool HttpRequest::removeTemporaryUncompressedDownloadFile()
{
    return removeTemporaryFile(temporaryUncompressedDataDownloadPath(),
                               &HttpRequest::setTemporaryUncompressedDataDownloadPath);
}

bool HttpRequest::removeTemporaryUploadFile()
{
    return removeTemporaryFile(postBodyFilePath(), &HttpRequest::setPostBodyFilePath);
}

bool HttpRequest::removeTemporaryCompressedUploadFile()
{
    return removeTemporaryFile(compressedPostBodyFilePath(), &HttpRequest::setCompressedPostBodyFilePath);
}

bool HttpRequest::removeFileAtPath(const std::string& path, ErrorPtr* error)
{
    auto& files = FileManager::defaultManager();
    bool isDirectory = false;
    if (!files.fileExistsAtPath(path, isDirectory))
        return true;
    ErrorPtr removeError;
    if (files.removeItemAtPath(path, &removeError))
        return true;
    if (error)
        *error = makeHttpRequestError(HttpRequestFileError, format(HttpRequestErrorText::FileDelete, path),
                                      removeError);
    return false;
}
