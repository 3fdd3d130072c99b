/*
 * Parses a version answer with JsonCpp in strict mode and needs an object whose FileName, Date and
 * DevID are strings. FileSize, FileLevel and ChangeLog are kept as text whatever their JSON type.
 * offer is written only when every check passes.
 */
#include "online/VersionOffer.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace {

std::string textOf(const Json::Value &value)
{
    // A string gives its content, a null or missing member gives empty text, and any other value
    // its compact JSON. The number 1048576 gives "1048576".
    if (value.isString())
        return value.asString();
    if (value.isNull())
        return std::string();
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

}   // namespace

bool parseVersionOffer(const std::string &answer, VersionOffer *offer)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Caps nesting depth at 32 so deep answers are refused.
    builder["stackLimit"] = 32;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The reader throws when the nesting passes stackLimit.
    try {
        if (!reader->parse(answer.data(), answer.data() + answer.size(), &root, &errors) || !root.isObject())
            return false;
    } catch (const std::exception &) {
        return false;
    }
    const Json::Value &fileName = root["FileName"];
    const Json::Value &date = root["Date"];
    const Json::Value &devId = root["DevID"];
    if (!fileName.isString() || !date.isString() || !devId.isString())
        return false;
    offer->fileName = fileName.asString();
    offer->date = date.asString();
    offer->devId = devId.asString();
    offer->fileSize = textOf(root["FileSize"]);
    offer->fileLevel = textOf(root["FileLevel"]);
    offer->changeLog = textOf(root["ChangeLog"]);
    return true;
}
