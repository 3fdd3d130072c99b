/*
 * Loads the update server's catalogue from catalogue.json in a folder and checks every entry
 * before it is kept. The JSON is read with strict settings; each DevID must map to an object whose
 * members are all strings drawn from four known names. FileName must pass isPlainName and exist as
 * a regular file in the folder, and Date must pass isDateText. The first problem stops the load
 * with an error text; entries is cleared at the start, so after a failure it may hold only the
 * entries read before it.
 */
#include "Catalogue.h"

#include <json/json.h>

#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

bool isDateText(const std::string &text)
{
    // Only the shape is checked: "2024-05-01" passes, while "2024-5-1" fails on its length.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    }
    return true;
}

bool isPlainName(const std::string &name)
{
    // Refusing a leading dot, any "..", slashes and backslashes keeps the name a single entry
    // inside the folder; 255 bytes is the length cap.
    if (name.empty() || name.size() > 255 || name[0] == '.' || name.find("..") != std::string::npos)
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

bool Catalogue::load(const std::string &folderPath, std::string *error)
{
    folder = folderPath;
    entries.clear();
    const std::string path = folder + "/catalogue.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();

    Json::CharReaderBuilder builder;
    // Strict mode makes the reader refuse JSON that the lenient defaults would let through.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseErrors;
    bool parsed = false;
    // Any exception from the reader becomes the error text instead of escaping load.
    try {
        parsed = reader->parse(json.data(), json.data() + json.size(), &root, &parseErrors);
    } catch (const std::exception &e) {
        parseErrors = e.what();
    }
    if (!parsed || !root.isObject()) {
        *error = path + ": not a JSON object: " + parseErrors;
        return false;
    }
    for (const std::string &devId : root.getMemberNames()) {
        const Json::Value &item = root[devId];
        const std::string where = path + ": \"" + devId + "\"";
        if (devId.empty() || !item.isObject()) {
            *error = where + " must be an object";
            return false;
        }
        for (const std::string &member : item.getMemberNames()) {
            if (member != "FileName" && member != "Date" && member != "FileLevel" && member != "ChangeLog") {
                *error = where + ": unknown member \"" + member + "\"";
                return false;
            }
            if (!item[member].isString()) {
                *error = where + ": \"" + member + "\" must be a string";
                return false;
            }
        }
        CatalogueEntry entry;
        // A missing member reads as "", which fails the FileName and Date checks below; level and
        // change log may stay empty.
        entry.fileName = item.get("FileName", "").asString();
        entry.date = item.get("Date", "").asString();
        entry.level = item.get("FileLevel", "").asString();
        entry.changeLog = item.get("ChangeLog", "").asString();
        if (!isPlainName(entry.fileName)) {
            *error = where + ": FileName must be a plain file name";
            return false;
        }
        if (!isDateText(entry.date)) {
            *error = where + ": Date must be yyyy-mm-dd";
            return false;
        }
        struct stat st {};
        // The file is checked only at load time, and it must be a regular file.
        if (::stat(filePath(entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            *error = where + ": no file " + filePath(entry);
            return false;
        }
        entries.emplace(devId, entry);
    }
    return true;
}
