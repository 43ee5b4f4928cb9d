// Reading and writing replay lines.

#include "ReplayScript.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>

namespace {

/// Parses one line as a JSON object; "" or what is wrong.
std::string parseLine(const std::string& line, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Without this the reader would stop after the first value and accept a line such as
    // {"frame":1} {"frame":2}, silently dropping the second object.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(line.data(), line.data() + line.size(), &out, &errors)) return "not JSON";
    } catch (const std::exception&) {  // nesting deeper than the reader allows
        return "not JSON";
    }
    // readEvent looks members up by name, which throws on an array, a number or a string, so those
    // are turned away here.
    if (!out.isObject()) return "not a JSON object";
    return "";
}

/// Reads a key or button line; "" or what is wrong.
std::string readKey(const Json::Value& object, ReplayEvent& event) {
    event.kind = ReplayEvent::Kind::Key;
    const bool isKey = object.isMember("key");
    const Json::Value& name = isKey ? object["key"] : object["button"];
    // asString would throw on an array or an object: only strings are names.
    const std::string text = name.isString() ? name.asString() : "";
    if (isKey) {
        event.key = engine::keyNamed(text);
        if (event.key == engine::KeyCode::Unknown)
            return "\"key\" must be \"back\", \"enter\", \"space\", \"left\", \"right\", \"up\", \"down\", "
                   "\"pause\", a digit \"0\" to \"9\", \"delete\", \"undo\", \"redo\", \"save\" or \"saveas\"";
    } else {
        event.button = engine::padButtonNamed(text);
        if (event.button == engine::PadButton::None)
            return "\"button\" must be \"a\", \"b\", \"start\", \"dpup\", \"dpdown\", \"dpleft\", \"dpright\", "
                   "\"stickleft\" or \"stickright\"";
        // A button line fills in both fields, so the injected input carries the button and the key
        // it acts as. replayLine tells the two line forms apart by button alone.
        event.key = engine::keyOfPadButton(event.button);
    }
    // Without "state" the press keeps its default, Tap: press and release in the same frame.
    if (!object.isMember("state")) return "";
    // Comparing the JSON values themselves, without asString, lets a state such as 1 or [] fall
    // through to the message below instead of throwing.
    if (object["state"] == "pressed")
        event.press = ReplayEvent::Press::Pressed;
    else if (object["state"] == "released")
        event.press = ReplayEvent::Press::Released;
    else
        return "\"state\" must be \"pressed\" or \"released\"";
    return "";
}

/// Reads the event of one object; "" or what is wrong.
std::string readEvent(const Json::Value& object, ReplayEvent& event) {
    // The lookup on a const object gives a null value when "frame" is missing. That fails the
    // whole-number test, so a missing frame gets the same message as a negative or fractional one.
    const Json::Value& frame = object["frame"];
    // isUInt64 covers every whole number from 0 up; asLargestInt would throw above the int64 range.
    if (!frame.isUInt64()) return "\"frame\" must be a whole number >= 0";
    event.frame = frame.asUInt64();

    int kinds = 0;
    // Counting the kinds refuses both a line with none and an ambiguous one: "touch" beside "key"
    // gives 2. Other unknown members are ignored. The last else below depends on this count: once
    // the other kinds are ruled out, "link" must be there.
    for (const char* key : {"touch", "key", "button", "app", "clock", "link", "text"}) kinds += object.isMember(key) ? 1 : 0;
    if (kinds != 1) return "needs exactly one of \"touch\", \"key\", \"button\", \"app\", \"clock\", \"link\", \"text\"";

    if (object.isMember("touch")) {
        const std::string phase = object["touch"].isString() ? object["touch"].asString() : "";
        if (phase == "began") event.phase = engine::TouchPhase::Began;
        else if (phase == "moved") event.phase = engine::TouchPhase::Moved;
        else if (phase == "ended") event.phase = engine::TouchPhase::Ended;
        else return "\"touch\" must be \"began\", \"moved\" or \"ended\"";
        const Json::Value &x = object["x"], &y = object["y"];
        // Coordinates are kept as floats: a number beyond the float range would become infinite.
        auto isCoordinate = [](const Json::Value& v) {
            // isNumeric has to come first, because asDouble throws on a string or an object. The
            // limit is tested as a double, before narrowing: 1e39 is a fine double but too large
            // for a float.
            return v.isNumeric() && std::abs(v.asDouble()) <= std::numeric_limits<float>::max();
        };
        if (!isCoordinate(x) || !isCoordinate(y))
            return "a touch needs numbers \"x\" and \"y\"";
        event.kind = ReplayEvent::Kind::Touch;
        event.location = {x.asFloat(), y.asFloat()};
    } else if (object.isMember("key") || object.isMember("button")) {
        return readKey(object, event);
    } else if (object.isMember("app")) {
        if (object["app"] == "background") event.kind = ReplayEvent::Kind::Background;
        else if (object["app"] == "foreground") event.kind = ReplayEvent::Kind::Foreground;
        else if (object["app"] == "quit") event.kind = ReplayEvent::Kind::Quit;
        else return "\"app\" must be \"background\", \"foreground\" or \"quit\"";
    } else if (object.isMember("clock")) {
        const Json::Value& seconds = object["clock"];
        // The negated <= also refuses NaN, for which every comparison is false; a plain > would
        // let it through. Both limits themselves are accepted.
        if (!seconds.isNumeric() || !(std::abs(seconds.asDouble()) <= kLatestClock))
            return "\"clock\" must be a number of seconds from -253402300799 to 253402300799";
        event.kind = ReplayEvent::Kind::Clock;
        event.seconds = seconds.asDouble();
    } else if (object.isMember("text")) {
        if (!object["text"].isString()) return "\"text\" must be a string";
        event.kind = ReplayEvent::Kind::Text;
        event.text = object["text"].asString();
    } else {
        if (!object["link"].isString()) return "\"link\" must be a string";
        event.kind = ReplayEvent::Kind::Link;
        event.link = object["link"].asString();
    }
    return "";
}

bool isBlank(const std::string& line) {
    // "\r" counts as blank because getline removes only the "\n", so an empty line of a file with
    // CRLF endings arrives as "\r". An empty string has no other character either and is blank
    // too.
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

}  // namespace

// Each check runs only while `why` is still empty, so the first fault of a line is the one
// reported, and reading ends at that line.
ReplayScript parseReplay(const std::string& text, const std::string& name) {
    ReplayScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double clockShift = 0;  // what the clock lines so far move the wall clock by
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the file.
        ++number;
        if (isBlank(line)) continue;
        Json::Value object;
        ReplayEvent event;
        std::string why = parseLine(line, object);
        if (why.empty()) why = readEvent(object, event);
        // Equal frames are allowed and keep their order in the text: 5, 5, 7 passes, while 5, 4
        // fails at the second line. ReplayFeeder counts on this order, since it stops at the first
        // event that lies ahead.
        if (why.empty() && !script.events.empty() && event.frame < script.events.back().frame)
            why = "frame " + std::to_string(event.frame) + " comes after frame " +
                  std::to_string(script.events.back().frame);
        if (why.empty() && event.kind == ReplayEvent::Kind::Clock) {
            // The sum is signed and tested after each clock line, not just at the end. Two lines
            // of 200000000000 pass singly but fail together at 400000000000, even if a later line
            // would bring the sum back.
            clockShift += event.seconds;
            if (!(std::abs(clockShift) <= kLatestClock))
                why = "the clock lines move the wall clock by more than 253402300799 seconds in all";
        }
        if (!why.empty()) {
            // Events read before the fault are dropped, so a failed script is empty as well as not
            // ok() and half a replay can't be fed by mistake.
            script.events.clear();
            script.error = name + ":" + std::to_string(number) + ": " + why;
            return script;
        }
        script.events.push_back(std::move(event));
    }
    return script;
}

std::string replayLine(const ReplayEvent& event) {
    Json::Value object(Json::objectValue);
    // The cast picks one exact JSON integer type, so the full 64-bit range is kept and the
    // reader's isUInt64 test accepts it.
    object["frame"] = Json::UInt64(event.frame);
    switch (event.kind) {
        case ReplayEvent::Kind::Touch:
            // Whatever is neither Began nor Moved is written as "ended", so the line always holds
            // a phase the reader knows.
            object["touch"] = event.phase == engine::TouchPhase::Began   ? "began"
                              : event.phase == engine::TouchPhase::Moved ? "moved"
                                                                         : "ended";
            object["x"] = event.location.x;
            object["y"] = event.location.y;
            break;
        case ReplayEvent::Kind::Key:
            // The button is tested first because a button event has its key set as well. Written
            // as a key line, it would replay without the button.
            if (event.button != engine::PadButton::None)
                object["button"] = engine::padButtonName(event.button);
            else
                object["key"] = engine::keyName(event.key);
            // A tap leaves "state" out, which readKey takes as a tap again; there is no word for
            // it in the format.
            if (event.press != ReplayEvent::Press::Tap)
                object["state"] = event.press == ReplayEvent::Press::Pressed ? "pressed" : "released";
            break;
        case ReplayEvent::Kind::Background: object["app"] = "background"; break;
        case ReplayEvent::Kind::Foreground: object["app"] = "foreground"; break;
        case ReplayEvent::Kind::Quit: object["app"] = "quit"; break;
        case ReplayEvent::Kind::Clock: object["clock"] = event.seconds; break;
        case ReplayEvent::Kind::Link: object["link"] = event.link; break;
        case ReplayEvent::Kind::Text: object["text"] = event.text; break;
    }
    Json::StreamWriterBuilder builder;
    // An empty indentation keeps the object on one line, which parseReplay needs because it parses
    // line by line. Line breaks inside a text or link are escaped by the writer, so they can't
    // split it either. Members come out in name order, for example {"button":"a","frame":12}; the
    // reader looks them up by name, so their order doesn't matter.
    builder["indentation"] = "";
    return Json::writeString(builder, object);
}
