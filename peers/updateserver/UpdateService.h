#pragma once
// The two answers of the update server. POST /list: the newest firmware of a DevID as a JSON
// version answer, 204 when the device's CurVersion is not older than the catalogue's date.
// POST /download: the named file, streamed with its length. 400 for a malformed request, 404 for
// an unknown DevID or file. The fault switches of ServerOptions bend these answers for tests.
#include "BodySource.h"
#include "Catalogue.h"
#include "RequestRecorder.h"
#include "ServerOptions.h"
#include "StopSignal.h"

#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
}

class UpdateService {
public:
    UpdateService(const ServerOptions &options, const Catalogue &catalogue,
                  RequestRecorder &recorder, StopSignal &stopSignal);
    void install(httplib::Server &server);

private:
    void answer(const httplib::Request &request, httplib::Response &response);
    void answerList(const httplib::Request &request, httplib::Response &response);
    void answerDownload(const httplib::Request &request, httplib::Response &response);
    std::string versionAnswer(const std::string &devId, const CatalogueEntry &entry) const;
    void sendBody(httplib::Response &response, std::shared_ptr<BodySource> body,
                  const char *contentType, const PathFaults &faults);

    const ServerOptions &options;
    const Catalogue &catalogue;
    RequestRecorder &recorder;
    StopSignal &stopSignal;
};
