#pragma once
// An editable text. Selecting it (a press on it, navigation) starts editing; typed text is filtered by
// the content type and cut at the character limit (in characters, 0 for none), Backspace deletes the
// last character, Enter ends the edit (a new line instead in a multi-line field that takes them) and
// Escape ends it putting back the text it started with. On-value-changed hears each change of the
// text, on-end-edit the text when editing ends (Enter, Escape, or the field losing the selection).
// The text component shows the text (asterisks for passwords and pins) and the placeholder shows while
// it is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

class Text;

enum class EContentType : unsigned char {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom,
};
enum class ELineType : unsigned char { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler,
                   public ITextInputHandler {
  public:
    InputField() = default;
    const char* KindName() const override { return "InputField"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    const std::string& text() const { return text_; }
    // Filtered and cut like typed text; a change calls on-value-changed.
    void SetText(std::string value) { Set(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int value);
    EContentType contentType() const { return contentType_; }
    void SetContentType(EContentType value);
    ELineType lineType() const { return lineType_; }
    void SetLineType(ELineType value) { lineType_ = value; }
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    char asteriskChar() const { return asteriskChar_; }
    void SetAsteriskChar(char value);
    Text* textComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* value);
    Graphic* placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* value);
    bool multiLine() const { return lineType_ != ELineType::SingleLine; }

    Signal<const std::string&>& onValueChanged() { return onValueChanged_; }
    Signal<const std::string&>& onEndEdit() { return onEndEdit_; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // The part of the text the character limit and content type let through (whole text, or typed).
    std::string Filter(const std::string& current, std::string_view added) const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    bool IsEditing() const override { return focused_; }
    void OnTextInput(std::string_view utf8) override;
    bool OnKeyInput(EKey key) override;

  protected:
    InputField(const InputField& other);
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Set(std::string value, bool notify);
    void UpdateLabel();
    bool Accepts(const std::string& current, char32_t ch) const;

    std::string text_;
    std::string originalText_;
    int characterLimit_ = 0;
    EContentType contentType_ = EContentType::Standard;
    ELineType lineType_ = ELineType::SingleLine;
    bool readOnly_ = false;
    char asteriskChar_ = '*';
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Signal<const std::string&> onValueChanged_;
    Signal<const std::string&> onEndEdit_;
    bool focused_ = false;
    bool wasCanceled_ = false;
};

}  // namespace rf::engine
