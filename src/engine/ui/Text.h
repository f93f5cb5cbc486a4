#pragma once
// A text label: the text, font, size, style, alignment, line spacing, rich-text flag and overflow.
// Until glyph layout arrives with the renderer its preferred size is estimated from the font size and
// the characters: half the font size for a narrow character, the full size for a wide (CJK) one, and
// the font size × line spacing per line.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace rf::engine {

enum class ETextAnchor : unsigned char {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class EFontStyle : unsigned char { Normal, Bold, Italic, BoldAndItalic };
enum class EHorizontalWrapMode : unsigned char { Wrap, Overflow };
enum class EVerticalWrapMode : unsigned char { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
  public:
    static constexpr const char* DEFAULT_FONT = "Default";

    Text() = default;
    const char* KindName() const override { return "Text"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    const std::string& font() const { return font_; }
    void SetFont(std::string value);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int value);
    EFontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(EFontStyle value);
    ETextAnchor alignment() const { return alignment_; }
    void SetAlignment(ETextAnchor value);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float value);
    bool supportRichText() const { return supportRichText_; }
    void SetSupportRichText(bool value);
    EHorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(EHorizontalWrapMode value);
    EVerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(EVerticalWrapMode value);
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool value);

    // The estimate described above, for the whole text and for its widest line.
    float EstimatedWidth() const;
    float EstimatedHeight() const;

    float minWidth() const override { return 0; }
    float preferredWidth() const override { return EstimatedWidth(); }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return EstimatedHeight(); }
    float flexibleHeight() const override { return -1; }

  protected:
    Text(const Text&) = default;

  private:
    void Changed(bool layout);

    std::string text_;
    std::string font_ = DEFAULT_FONT;
    int fontSize_ = 14;
    EFontStyle fontStyle_ = EFontStyle::Normal;
    ETextAnchor alignment_ = ETextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    bool supportRichText_ = true;
    EHorizontalWrapMode horizontalOverflow_ = EHorizontalWrapMode::Wrap;
    EVerticalWrapMode verticalOverflow_ = EVerticalWrapMode::Truncate;
    bool bestFit_ = false;
};

}  // namespace rf::engine
