/*
 * Turns text into label lines by greedy filling. breakLines cuts the text at newlines and hands
 * each paragraph to wrapParagraph, which decodes it and gathers the characters into words. A
 * LineFiller takes words and spaces in text order, holds the line being built, and appends it to
 * the shared result when the next word no longer fits. finish must come last, since it writes out
 * the line still held.
 */
#include "engine/scene/render/TextLayout.h"

#include "engine/scene/render/Utf8.h"

namespace engine {

namespace {

/// Characters that stand as words of their own (lines may break around them).
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF)     // CJK radicals, punctuation, kana, ideographs
           || (c >= 0xAC00 && c <= 0xD7AF)  // Hangul syllables
           || (c >= 0xF900 && c <= 0xFAFF)  // compatibility ideographs
           || (c >= 0xFF00 && c <= 0xFFEF); // full-width forms
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

std::string trimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

/// Greedy filling of one paragraph's lines.
class LineFiller {
public:
    LineFiller(float width, const MeasureText& measure, std::vector<std::string>& out)
        : width_(width), measure_(measure), out_(out) {}

    void addSpace(const std::string& space) {
        if (!line_.empty()) line_ += space;  // spaces that would start a wrapped line are dropped
    }
    void addWord(const std::vector<Utf8Char>& word) {
        std::string text;
        for (auto& c : word) text += c.bytes;
        if (fits(line_ + text)) {
            line_ += text;
            return;
        }
        if (!trimEnd(line_).empty()) flush();
        if (fits(text)) {
            line_ = text;
            return;
        }
        // Wider than a whole line: break it between characters.
        for (auto& c : word) {
            // An empty line takes a character even if that alone is wider than the width, so no
            // blank line appears. With width 25 and characters 10 wide, a five-character word
            // becomes lines of 2, 2 and 1.
            if (!line_.empty() && !fits(line_ + c.bytes)) flush();
            line_ += c.bytes;
        }
    }
    // Pushes a line even when nothing was added, so an empty paragraph keeps its blank line.
    void finish() { out_.push_back(trimEnd(line_)); }

private:
    // Trailing blanks are not measured, so a space after the last word cannot make a line too
    // wide.
    bool fits(const std::string& text) const { return measure_(trimEnd(text)) <= width_; }
    void flush() {
        out_.push_back(trimEnd(line_));
        line_.clear();
    }
    float width_;
    const MeasureText& measure_;
    std::vector<std::string>& out_;
    std::string line_;
};

void wrapParagraph(const std::string& paragraph, float width, const MeasureText& measure,
                   std::vector<std::string>& out) {
    LineFiller filler(width, measure, out);
    std::vector<Utf8Char> word;
    auto endWord = [&] {
        if (!word.empty()) filler.addWord(word);
        word.clear();
    };
    for (auto& c : splitUtf8(paragraph)) {
        if (isSpace(c.code)) {
            endWord();
            filler.addSpace(c.bytes);
        } else if (breaksAnywhere(c.code)) {
            endWord();
            filler.addWord({c});
        } else {
            word.push_back(c);
        }
    }
    endWord();
    filler.finish();
}

}  // namespace

std::vector<std::string> breakLines(const std::string& text, float width, const MeasureText& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (width > 0) {
            wrapParagraph(paragraph, width, measure, lines);
        } else {
            lines.push_back(paragraph);
        }
        if (end == std::string::npos) break;
        // After a final newline this equals the text's size, and substr then gives one more empty
        // paragraph: "a\n" yields two lines.
        start = end + 1;
    }
    return lines;
}

}  // namespace engine
