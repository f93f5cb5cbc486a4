/*
 * Editing logic for a single text field, kept as UTF-8 and handled one code point at a time. A
 * click, submit or selection leads to ActivateInputField, which records the starting text. Typed
 * text then goes through Filter and Set, while Backspace edits text_ directly. Either way the
 * label is refreshed before onValueChanged_ fires, so listeners see text and display in step.
 * Enter, Escape, deselection and disabling end in DeactivateInputField, which reports the final
 * text through onEndEdit_. Most of these steps hinge on focused_: without it, keys and typed text
 * are ignored.
 */
#include "engine/ui/InputField.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/CloneMap.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace rf::engine {
namespace {

// Decodes UTF-8 one code point at a time; a bad byte becomes U+FFFD.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp, std::size_t& length) {
    if (i >= s.size()) return false;
    auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length: 110 means 2, 1110 means 3, 11110
    // means 4. A stray continuation byte (0x80 to 0xBF) gets 0 and is handled as bad, as is a
    // sequence that would run past the end of s.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        cp = 0xFFFD;
        length = 1;
        ++i;
        return true;
    }
    // The mask strips the length bits, then each continuation byte adds six more. For C3 A9, n is
    // 2, the mask is 0x1F and cp starts as 3; (3 << 6) | 0x29 gives 0xE9.
    cp = n == 1 ? b : (b & (0xFF >> (n + 1)));
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            cp = 0xFFFD;
            length = 1;
            // Only the lead byte is skipped, so the bytes after it are decoded afresh and a valid
            // character among them is not lost.
            ++i;
            return true;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    length = n;
    i += n;
    return true;
}

// Inverse of NextCodePoint. 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Counts as NextCodePoint steps, so a malformed byte counts as one character. The character limit
// and the number of asterisks both rest on this count, not on the byte length.
std::size_t CountCodePoints(std::string_view s) {
    std::size_t i = 0, count = 0, len = 0;
    char32_t cp;
    while (NextCodePoint(s, i, cp, len)) ++count;
    return count;
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Code points above 0x7F pass as letters without a closer look, which lets accented and non-Latin
// names through.
bool IsLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 0x7F;
}

}  // namespace

// The copy takes the settings and the text but not the editing state or the listeners: it starts
// unfocused, with empty signals. The two references still point at the source's objects until
// RemapReferences runs.
InputField::InputField(const InputField& other)
    : Selectable(other),
      text_(other.text_),
      characterLimit_(other.characterLimit_),
      contentType_(other.contentType_),
      lineType_(other.lineType_),
      readOnly_(other.readOnly_),
      asteriskChar_(other.asteriskChar_),
      textComponent_(other.textComponent_),
      placeholder_(other.placeholder_) {}

std::unique_ptr<Component> InputField::Clone() const {
    return std::unique_ptr<Component>(new InputField(*this));
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    textComponent_ = map.Remap(textComponent_);
    placeholder_ = map.Remap(placeholder_);
}

void InputField::DumpState(nlohmann::json& out) const {
    Selectable::DumpState(out);
    out["text"] = text_;
    out["characterLimit"] = characterLimit_;
    out["contentType"] = static_cast<int>(contentType_);
    out["lineType"] = static_cast<int>(lineType_);
    out["isFocused"] = focused_;
}

// Judges ch as the next character after current, so the rules on position and repetition depend on
// what was accepted before it.
bool InputField::Accepts(const std::string& current, char32_t ch) const {
    // Line breaks are settled before the control character test, which would otherwise refuse '\n'
    // too. '\r' is dropped in each line type, so a pasted "\r\n" leaves a single '\n'.
    if (ch == '\n' || ch == '\r') return lineType_ == ELineType::MultiLineNewline && ch == '\n';
    if (ch < 0x20 || ch == 0x7F) return false;
    switch (contentType_) {
        case EContentType::IntegerNumber:
            // A minus passes only as the first character: "5-3" is kept as "53".
            return IsDigit(ch) || (ch == '-' && current.empty());
        case EContentType::DecimalNumber:
            return IsDigit(ch) || (ch == '-' && current.empty()) ||
                   (ch == '.' && current.find('.') == std::string::npos);
        case EContentType::Pin:
            return IsDigit(ch);
        case EContentType::Alphanumeric:
            return IsDigit(ch) || ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'));
        case EContentType::Name:
            return IsLetter(ch) || (ch == ' ' && !current.empty() && current.back() != ' ') ||
                   (ch == '\'' && current.find('\'') == std::string::npos);
        case EContentType::EmailAddress:
            if (IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return true;
            if (ch == '@') return current.find('@') == std::string::npos;
            // The cast to char keeps only the low byte, so U+0121 would look like '!' (0x21). The
            // ch < 0x80 test turns such characters away.
            return std::string_view("!#$%&'*+-/=?^_`{|}~.").find(static_cast<char>(ch)) !=
                       std::string_view::npos &&
                   ch < 0x80;
        default:
            return true;
    }
}

// Takes current as it is and appends the accepted characters of added. Each one is tested against
// the text built so far: for a decimal field "1.2.3" becomes "1.23", and with a limit of 3 it
// stops at "1.2". Refused characters do not use up the limit.
std::string InputField::Filter(const std::string& current, std::string_view added) const {
    std::string out = current;
    std::size_t count = CountCodePoints(out);
    std::size_t i = 0, len = 0;
    char32_t cp;
    while (NextCodePoint(added, i, cp, len)) {
        if (characterLimit_ > 0 && count >= static_cast<std::size_t>(characterLimit_)) break;
        if (!Accepts(out, cp)) continue;
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

// Filters the whole value from an empty start, so the rules hold however the text arrives. An
// unchanged result returns early, with no label refresh and no notification.
void InputField::Set(std::string value, bool notify) {
    std::string filtered = Filter(std::string(), value);
    if (filtered == text_) return;
    text_ = std::move(filtered);
    UpdateLabel();
    if (notify) onValueChanged_.Invoke(text_);
}

void InputField::SetCharacterLimit(int value) {
    characterLimit_ = value < 0 ? 0 : value;
    // Runs the present text through the filter again, so a lower limit cuts it at once and
    // listeners hear of the cut.
    Set(text_, true);
}

void InputField::SetContentType(EContentType value) {
    contentType_ = value;
    // Must come before Set: the filter reads lineType_, and with SingleLine in place it strips
    // newlines from the existing text.
    if (value == EContentType::Password || value == EContentType::Pin) lineType_ = ELineType::SingleLine;
    Set(text_, true);
    // Needed even after Set, which returns early when the text is unchanged. Switching "abc" from
    // Standard to Password keeps the text but must still change the label to asterisks.
    UpdateLabel();
}

void InputField::SetAsteriskChar(char value) {
    asteriskChar_ = value;
    UpdateLabel();
}

void InputField::SetTextComponent(Text* value) {
    textComponent_ = Ref<Text>(value);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* value) {
    placeholder_ = Ref<Graphic>(value);
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
    Text* label = textComponent_.Get();
    if (!label) return;
    if (contentType_ == EContentType::Password || contentType_ == EContentType::Pin) {
        // One asterisk per character, not per byte: a two-byte letter followed by a digit shows
        // two.
        label->SetText(std::string(CountCodePoints(text_), asteriskChar_));
    } else {
        label->SetText(text_);
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Ends the edit before the base class is disabled, so onEndEdit_ still reports the text.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::ActivateInputField() {
    if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
    // Makes this object the selected one, unless it already is or a selection is under way, as it
    // can be when the call comes from OnSelect.
    if (EventSystem* es = EventSystem::current();
        es && es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting())
        es->SetSelectedGameObject(gameObject());
    focused_ = true;
    wasCanceled_ = false;
    // The text Escape goes back to.
    originalText_ = text_;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the signals fire, so a listener that calls DeactivateInputField again returns
    // at once and the end is not reported twice.
    focused_ = false;
    if (wasCanceled_) {
        wasCanceled_ = false;
        // On a cancel the old text is put back first. Listeners therefore hear onValueChanged_, if
        // the text differed, and then onEndEdit_ with the restored text.
        Set(originalText_, true);
    }
    onEndEdit_.Invoke(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_ || readOnly_) return;
    // Set filters the joined text once more, so characters kept from before a SetLineType call are
    // judged by the new line type here.
    Set(Filter(text_, utf8), true);
}

// Returns true for a key the field has dealt with, even when nothing changed, such as Backspace in
// an empty or read-only field.
bool InputField::OnKeyInput(EKey key) {
    if (!focused_) return false;
    switch (key) {
        case EKey::Backspace: {
            if (readOnly_ || text_.empty()) return true;
            std::string shorter = text_;
            // Steps back over continuation bytes to the start of the last character. For 61 C3 A9,
            // cut goes from 2 to 1, and erasing from there leaves 61.
            std::size_t cut = shorter.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(shorter[cut]) & 0xC0) == 0x80) --cut;
            shorter.erase(cut);
            // Bypasses Set and its filter: what Accepts allows depends only on the characters
            // before it, so dropping the last one breaks no rule.
            text_ = std::move(shorter);
            UpdateLabel();
            onValueChanged_.Invoke(text_);
            return true;
        }
        case EKey::Enter:
            if (lineType_ == ELineType::MultiLineNewline) {
                OnTextInput("\n");
                return true;
            }
            DeactivateInputField();
            return true;
        case EKey::Escape:
            // Must be set before the call below, which reads it to choose between keeping and
            // restoring the text.
            wasCanceled_ = true;
            DeactivateInputField();
            return true;
        default:
            return false;
    }
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (!focused_) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    // Losing the selection keeps the edited text, since wasCanceled_ is not set on this path.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

}  // namespace rf::engine
