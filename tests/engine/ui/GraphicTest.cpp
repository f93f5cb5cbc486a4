/*
 * Checks how an image's colour, draw version, drawn rectangle and native size, and a text's
 * estimated size, follow from the values set on them. Each test builds its objects under the
 * fixture's canvas and reads the results straight back, with no layout or event pass in between.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace rf::engine::testing {
namespace {

class GraphicTest : public UITest {};

TEST_F(GraphicTest, TheDrawnColourCombinesColourTintAndNestedGroupAlphas) {
    Image* panel = MakeImage("Panel", nullptr, 100, 100, 100, 100);
    Image* icon = MakeImage("Icon", panel->transform(), 50, 50, 10, 10);
    icon->SetColor({1, 0.5f, 1, 0.8f});
    icon->SetTintColor({0.5f, 1, 1, 1});
    panel->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* inner = icon->gameObject()->AddComponent<CanvasGroup>();
    inner->SetAlpha(0.5f);
    // Channels multiply one by one: red 1 × 0.5, green 0.5 × 1, alpha 0.8 × 1 × 0.5 × 0.5 = 0.2.
    Color c = icon->EffectiveColor();
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.8f * 0.25f);
    // The panel's 0.5 drops out while the inner group's own 0.5 still counts, so alpha is 0.4.
    inner->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(icon->EffectiveColor().a, 0.8f * 0.5f);
    auto version = icon->drawVersion();
    icon->SetFillAmount(1.5f);  // clamped to 1: no change, nothing to redraw
    EXPECT_EQ(icon->drawVersion(), version);
    icon->SetFillAmount(0.25f);
    EXPECT_GT(icon->drawVersion(), version);
}

TEST_F(GraphicTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    auto texture = std::make_shared<Texture>(200, 100, ETextureFormat::RGBA32);
    Image* image = MakeImage("Logo", nullptr, 300, 300, 100, 100);
    image->SetSprite(Sprite::FromTexture(texture));
    ExpectRect(image->DrawRect(), {-50, -50, 100, 100});
    image->SetPreserveAspect(true);
    // The sprite is 2:1, so a width of 100 allows a height of 50, centred on the pivot.
    ExpectRect(image->DrawRect(), {-50, -25, 100, 50});
    EXPECT_FLOAT_EQ(image->preferredWidth(), 200);
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{200, 100}));
}

TEST_F(GraphicTest, TextSizeIsEstimatedFromFontSizeAndCharacters) {
    GameObject* g = GameObject::Create("Label", canvasObject->transform());
    g->AddComponent<RectTransform>();
    Text* text = g->AddComponent<Text>();
    text->SetFontSize(20);
    struct Case {
        const char* text;
        float width, height;
    };
    // At size 20 a Latin character counts 10 and a Chinese one or the wide colon 20; the widest
    // line sets the width. The mixed case gives 5 × 20 + 3 × 10 = 130 over two lines.
    for (Case c : {Case{"", 0, 0}, Case{"abcd", 40, 20}, Case{"遊戲版本", 80, 20},
                   Case{"ab\n遊戲版本：1.5", 130, 40}, Case{"<color=#ff0000>red</color>", 30, 20}}) {
        text->SetText(c.text);
        EXPECT_FLOAT_EQ(text->preferredWidth(), c.width) << c.text;
        EXPECT_FLOAT_EQ(text->preferredHeight(), c.height) << c.text;
    }
    text->SetSupportRichText(false);
    // With rich text off the tags count too: 15 + 3 + 8 characters.
    EXPECT_FLOAT_EQ(text->preferredWidth(), 26 * 10);
}

}  // namespace
}  // namespace rf::engine::testing
