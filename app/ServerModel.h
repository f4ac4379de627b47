// Every request to the application's own servers: the settings and alerts documents on the
// maker's fixed server, and under the settings' base address the catalogue archive's date,
// the archive itself, the details of one show season and of one episode. Each answer becomes
// what its caller needs (a dictionary, a saved file, or nothing), failures the user must see
// open the hub's message box, and the rest stay silent. The model keeps no state between
// requests; several may run at once. The hub owns one instance (settings and alerts), the
// catalogue model another (archive and details).
//
//     auto server = std::make_shared<ServerModel>();
//     server->requestTVshowDetailsForId(showId, season, true, [](auto details) { ... });
//
// Handlers receive nothing for a missing or unusable answer. The settings handler, the
// request-library calls' handlers and the alerts hand-over run on the main thread; the
// archive-date handler runs on the operation queue of its URL connection.
#pragma once

#include "libs/http/HttpRequestDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HttpFormDataRequest;
class HttpRequest;

class ServerModel : public Foundation::Named<ServerModel, "ServerModel">, public HttpRequestDelegate {
public:
    using ResponseHandler = std::function<void(const std::optional<Foundation::Dictionary>& response)>;

    // The archive file: hidden in the Library folder.
    static std::string archiveFilePath();

    // GET "data/init.json" on the fixed server, always from the server; a status-200 JSON
    // object goes to the handler.
    void requestAppInitializationSetitngs(ResponseHandler handler);
    // GET "data/alerts.json" on the fixed server (25 s), on a global queue; a JSON array is
    // handed to the shared alerts model on the main thread, anything else is dropped.
    void checkUpdateForAlerts();
    // HEAD of the archive; {"last-modified": text} when the answer carries a non-empty one.
    void requestUpdateFileModificationDate(ResponseHandler handler);
    // GET of the archive into the archive file; {"lite_update": "ok"} once it is written.
    void requestLiteUpdate(ResponseHandler handler);
    // POSTs without body; `withErrorHandle`: failures other than connection failures are
    // shown to the user. JSON arrays arrive as {"data": array}.
    void requestTVshowDetailsForId(const Foundation::Value& showId, const Foundation::Value& seasonNumber,
                                   bool withErrorHandle, ResponseHandler handler);
    void requestEpisodeDetailsForTVShow(const Foundation::Value& showId,
                                        const Foundation::Value& seasonNumber,
                                        const Foundation::Value& episodeNumber, ResponseHandler handler);

    // The shared set-up of the request-library calls: 20 s, completion and failure paths, start.
    void configureAndStartRequest(const std::shared_ptr<HttpRequest>& request, ResponseHandler handler);
    void completionBlockForRequest(const std::shared_ptr<HttpRequest>& request,
                                   const ResponseHandler& handler);
    void failBlockForRequest(const std::shared_ptr<HttpRequest>& request, const ResponseHandler& handler);
    // Copies every pair whose value is not null into the form.
    static void addPostValuesFromDictionary(const Foundation::Dictionary& values,
                                            const std::shared_ptr<HttpFormDataRequest>& request);
    // The network-error alert: the localised "ErrorMessage" with a "Cancel" button (the web
    // page screens show it too when a page cannot be had).
    static void showErrorMessage();
};
