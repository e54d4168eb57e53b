/*
 * Builds what `dump` prints. The profile writer's text for the live settings, or with stored
 * scenes the whole configuration, is parsed back into a cJSON tree. The amplifier's identity and
 * switches are linked in after "model_name", and with scenes the readable names after "sceneName".
 * DumpJson prints that tree indented, and DumpText walks it with Flatten into one line per object
 * of scalars, one per array of numbers and one per top-level scalar. Each call builds a fresh
 * document and returns nullopt when it cannot be built.
 */
#include "cli/dump_format.h"

#include "platform/log/diag_log.h"
#include "profiles/profile_writer.h"

#include <cjson/cJSON.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace kx::cli {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Adds `item` under `key` right after the member `after` (at the end when
// there is none). cJSON has no insertion into objects, and Debian's 1.7.15
// refuses cJSON_InsertItemInArray anywhere but at the ends, so the members
// are linked again in the new order.
bool AddAfter(cJSON *object, const char *after, const char *key, cJSON *item)
{
    // `owned` holds the item so that every early return frees it; a null item, such as a failed
    // Amplifier(), makes this return false.
    JsonPtr owned(item, cJSON_Delete);
    JsonPtr holder(cJSON_CreateObject(), cJSON_Delete);
    // Adding it to an object is what gives an item its key.
    if (!owned || !holder || !cJSON_AddItemToObject(holder.get(), key, owned.get()))
        return false;
    // Detaching leaves the item keyed but unlinked, so `holder` is deleted empty; the release
    // hands ownership on to `object`.
    cJSON_DetachItemViaPointer(holder.get(), item);
    (void)owned.release();
    // Every member is detached and then appended again in the same order; appending through the
    // array call leaves each member's key as it was.
    std::vector<cJSON *> members;
    while (object->child)
        members.push_back(cJSON_DetachItemViaPointer(object, object->child));
    bool placed = false;
    for (cJSON *m : members) {
        cJSON_AddItemToArray(object, m);  // keeps the member's key
        // Only the first top-level member keyed `after` gets the item; nested objects are not
        // searched.
        if (!placed && m->string && std::string_view(m->string) == after) {
            cJSON_AddItemToArray(object, item);
            placed = true;
        }
    }
    // With no member keyed `after`, the item goes last and the call still succeeds.
    if (!placed)
        cJSON_AddItemToArray(object, item);
    return true;
}

// Each value goes in as a double, so switches appear as numbers such as 0 or 1; on any allocation
// failure the partial object is deleted and nullptr returned.
cJSON *Amplifier(const ParameterSet &live)
{
    cJSON *o = cJSON_CreateObject();
    bool ok = o != nullptr;
    auto add = [&](const char *key, double v) { ok = ok && cJSON_AddNumberToObject(o, key, v); };
    add("model", live.model);
    add("mainVersion", live.mainVersion);
    add("slaveVersion", live.slaveVersion);
    add("source", live.source);
    add("ampOn", live.ampOn);
    add("remote1On", live.remote1On);
    add("remote2On", live.remote2On);
    add("impedance", live.impedance);
    cJSON *bridge = cJSON_CreateArray();
    for (uint8_t b : live.bridge)
        ok = ok && bridge && cJSON_AddItemToArray(bridge, cJSON_CreateNumber(b));
    ok = ok && bridge && cJSON_AddItemToObject(o, "bridge", bridge);
    if (!ok) {
        cJSON_Delete(o);
        return nullptr;
    }
    return o;
}

JsonPtr Document(const ParameterSet &live, const StoredScenes *scenes)
{
    const std::optional<std::string> text =
        scenes ? profiles::WholeConfigText(live, scenes->sets, scenes->slots) : profiles::SceneProfileText(live);
    // A missing text or a parse failure both leave `doc` empty.
    JsonPtr doc(text ? cJSON_Parse(text->c_str()) : nullptr, cJSON_Delete);
    if (!doc) {
        KX_LOG("dump: the document could not be built\n");
        return doc;
    }
    bool ok = AddAfter(doc.get(), "model_name", "amplifier", Amplifier(live));
    if (scenes) {
        cJSON *names = cJSON_CreateArray();
        for (const std::string &name : scenes->names)
            ok = ok && names && cJSON_AddItemToArray(names, cJSON_CreateString(name.c_str()));
        // AddAfter runs before `ok` is tested, so it always takes ownership of `names` and frees
        // it even when an earlier step failed.
        ok = AddAfter(doc.get(), "sceneName", "sceneNames", names) && ok;
    }
    if (!ok) {
        KX_LOG("dump: the document could not be built: out of memory\n");
        doc.reset();
    }
    return doc;
}

// Numbers, strings, bools and null all count as scalars.
bool IsScalar(const cJSON *item) { return !cJSON_IsArray(item) && !cJSON_IsObject(item); }

// An empty array passes, so Flatten prints it as "path =" with no values.
bool AllNumbers(const cJSON *array)
{
    for (const cJSON *c = array->child; c; c = c->next)
        if (!cJSON_IsNumber(c))
            return false;
    return true;
}

// Whole numbers as integers, reals with the 7 digits a float carries, in
// any locale.
std::string Scalar(const cJSON *item)
{
    if (cJSON_IsNumber(item)) {
        const double v = item->valuedouble;
        char text[32];
        // 3.0 gives "3", 0.5 gives "0.5", 1.0/3 gives "0.3333333"; a whole number of 1e15 or more
        // takes the general form, e.g. "1e+15".
        std::to_chars_result r = std::trunc(v) == v && std::fabs(v) < 1e15
                                     ? std::to_chars(text, text + sizeof text, static_cast<long long>(v))
                                     : std::to_chars(text, text + sizeof text, v, std::chars_format::general, 7);
        return std::string(text, r.ptr);
    }
    if (cJSON_IsString(item))
        return std::string("\"") + item->valuestring + "\"";
    if (cJSON_IsBool(item))
        return cJSON_IsTrue(item) ? "true" : "false";
    return "null";
}

// Keyed children extend the path with ".key" (just "key" at the root); array elements add
// "[index]", e.g. "gains" and 2 give "gains[2]".
std::string Join(const std::string &path, const cJSON *child, int index)
{
    if (child->string)
        return path.empty() ? child->string : path + "." + child->string;
    return path + "[" + std::to_string(index) + "]";
}

void Flatten(const std::string &path, const cJSON *item, std::string &out)
{
    // An array of only numbers is one line, e.g. "bridge = 0 1", and is not descended into.
    if (cJSON_IsArray(item) && AllNumbers(item)) {
        out += path + " =";
        for (const cJSON *c = item->child; c; c = c->next) {
            out += ' ';
            out += Scalar(c);
        }
        out += '\n';
        return;
    }
    // A non-root object gets one summary line of its scalar members, e.g. "amplifier: model=3
    // ampOn=1"; its containers follow on lines of their own.
    if (cJSON_IsObject(item) && !path.empty()) {
        std::string line;
        for (const cJSON *c = item->child; c; c = c->next) {
            if (!IsScalar(c))
                continue;
            line += ' ';
            line += c->string;
            line += '=';
            line += Scalar(c);
        }
        if (!line.empty())
            out += path + ":" + line + "\n";
    }
    int index = 0;
    for (const cJSON *c = item->child; c; c = c->next, ++index) {
        const std::string at = Join(path, c, index);
        // Containers recurse; a scalar gets its own "path = value" line only at the root or inside
        // a mixed array, since object members are already on the summary line.
        if (!IsScalar(c))
            Flatten(at, c, out);
        else if (path.empty() || cJSON_IsArray(item))
            out += at + " = " + Scalar(c) + "\n";
    }
}

} // namespace

std::optional<std::string> DumpJson(const ParameterSet &live, const StoredScenes *scenes)
{
    const JsonPtr doc = Document(live, scenes);
    // cJSON_Print allocates, so the text is copied and released with cJSON_free; a failed print
    // gives nullopt.
    char *text = doc ? cJSON_Print(doc.get()) : nullptr;
    if (!text)
        return std::nullopt;
    std::string out(text);
    cJSON_free(text);
    return out + "\n";
}

std::optional<std::string> DumpText(const ParameterSet &live, const StoredScenes *scenes)
{
    const JsonPtr doc = Document(live, scenes);
    if (!doc)
        return std::nullopt;
    std::string out;
    // The empty path marks the root, whose scalars become "key = value" lines.
    Flatten({}, doc.get(), out);
    return out;
}

} // namespace kx::cli
