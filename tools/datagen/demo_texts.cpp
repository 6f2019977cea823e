#include "datagen/demo_texts.h"

#include "datagen/demo_ui.h"
#include "platform/font.h"

namespace datagen {

const DemoText kDemoGameTexts[18] = {
    {1, "\xC4\xDA\xC1\xA6\xCF\xFB\xBA\xC4"},  // 内力消耗 (a skill's Qi cost)
    {2, "\xC5\xAD\xC6\xF8\xCF\xFB\xBA\xC4"},  // 怒气消耗 (its rage cost)
    {72, "\xB9\xA5\xBB\xF7\xB7\xB6\xCE\xA7"},  // 攻击范围 (its reach)
    {124, "\xBB\xF1\xB5\xC3\xBE\xAD\xD1\xE9"},  // 获得经验 (a script's "AddExp" notice)
    // 附近有敌人，现在不能交谈。 (a talk refused with enemies near)
    {125, "\xB8\xBD\xBD\xFC\xD3\xD0\xB5\xD0\xC8\xCB\xA3\xAC\xCF\xD6\xD4\xDA\xB2\xBB\xC4\xDC\xBD\xBB\xCC\xB8\xA1\xA3"},
    {188, "\xC6\xC0\xBC\xDB"},                  // 评价 (the combo's rating)
    {206, "\xD0\xE8\xD2\xAA\xB5\xC8\xBC\xB6"},  // 需要等级
    {207, "\xC1\xAC\xBB\xF7"},                  // 连击
    // The death notice: "<name>" 被 "<attacker>" 击倒了。
    {231, "\xBB\xF7\xB5\xB9\xC1\xCB\xA1\xA3"},
    {232, "\xB1\xBB"},
    {250, "\xC5\xAD\xC6\xF8\xC9\xCF\xCF\xDE"},  // 怒气上限 (an item's "ATB MAXNU")
    {251, "\xC8\xAB\xB2\xBF\xCA\xF4\xD0\xD4"},  // 全部属性 ("ATB ALL")
    // 可以多佩戴一件武器了。 / 可以多穿戴一件装备了。 (a script widened the equipment window)
    {314, "\xBF\xC9\xD2\xD4\xB6\xE0\xC5\xE5\xB4\xF7\xD2\xBB\xBC\xFE\xCE\xE4\xC6\xF7\xC1\xCB\xA1\xA3"},
    {315, "\xBF\xC9\xD2\xD4\xB6\xE0\xB4\xA9\xB4\xF7\xD2\xBB\xBC\xFE\xD7\xB0\xB1\xB8\xC1\xCB\xA1\xA3"},
    {322, "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC"},  // 读取失败 (the load error box)
    // 小提示：按N键打开日志，查看任务和见过的人。 (a hint on entering a scene)
    {324, "\xD0\xA1\xCC\xE1\xCA\xBE\xA3\xBA\xB0\xB4N\xBC\xFC\xB4\xF2\xBF\xAA\xC8\xD5\xD6\xBE\xA3\xAC\xB2\xE9\xBF\xB4"
          "\xC8\xCE\xCE\xF1\xBA\xCD\xBC\xFB\xB9\xFD\xB5\xC4\xC8\xCB\xA1\xA3"},
    // The demo's labels.
    {kDemoInnLabelText, "\xBF\xCD\xD5\xBB"},           // 客栈
    {kDemoWayHomeLabelText, "\xBB\xD8\xC7\xE0\xCA\xAF\xD5\xF2"},  // 回青石镇
};

// 刀客, 弓手, 拳师, 术士, 游侠 (the classes 4, 30, 40, 223, 1).
const char* const kDemoClassNames[5] = {"\xB5\xB6\xBF\xCD", "\xB9\xAD\xCA\xD6", "\xC8\xAD\xCA\xA6", "\xCA\xF5\xCA\xBF",
                                        "\xD3\xCE\xCF\xC0"};
const char* const kDemoClassHeading = "\xD1\xA1\xD4\xF1\xD6\xB0\xD2\xB5";  // 选择职业
// 武器, 装备, 饰物
const char* const kDemoEquipLabels[3] = {"\xCE\xE4\xC6\xF7", "\xD7\xB0\xB1\xB8", "\xCA\xCE\xCE\xEF"};

const DemoItemName kDemoItemNames[7] = {
    {0, "\xCD\xAD\xC7\xAE"},   // 铜钱
    {1, "\xCA\xF7\xD6\xA6"},   // 树枝 (the twigs lying by the start)
    {2, "\xD2\xA9\xCB\xAE"},   // 药水
    {3, "\xB1\xA6\xCA\xAF"},   // 宝石
    {20, "\xD3\xF0\xBC\xFD"},  // 羽箭
    {30, "\xC4\xBE\xB9\xF7"},  // 木棍 (the weapon: its picture is a stick)
    {40, "\xC1\xEE\xC5\xC6"},  // 令牌 (the quest's reward)
};

void AddDemoGameTexts(Table& text) {
    for (const DemoText& t : kDemoGameTexts)
        if (t.id >= 0 && static_cast<size_t>(t.id) < text.size() && text[static_cast<size_t>(t.id)].size() > 1)
            text[static_cast<size_t>(t.id)][1] = t.gbk;
}

void DrawDemoLabel(ImageFrame& f, int height, int x, int y, const std::string& gbk, int r, int g, int b,
                   bool centred) {
    const plat::Font font(-height, plat::FW_BOLD, "");
    if (centred) x -= font.MeasureGbk(gbk).cx / 2;
    auto* px = reinterpret_cast<uint8_t*>(f.pixels.data());
    font.DrawGbk(px, 2 * f.width, f.width, f.height, x + 1, y + 1, gbk, Rgb16(10, 10, 10));
    font.DrawGbk(px, 2 * f.width, f.width, f.height, x, y, gbk, Rgb16(r, g, b));
}

std::string DemoTreeSkillName(int c, int slot) {
    // The class's word, 法, and the slot's number in Chinese.
    static const char* const kWord[5] = {"\xB5\xB6", "\xB9\xAD", "\xC8\xAD", "\xCA\xF5", "\xD3\xCE"};
    static const char* const kDigit[10] = {"",         "\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4",
                                           "\xCE\xE5", "\xC1\xF9", "\xC6\xDF", "\xB0\xCB", "\xBE\xC5"};
    const int n = slot + 1;
    std::string number;
    if (n >= 10) number += n >= 20 ? std::string(kDigit[n / 10]) + "\xCA\xAE" : "\xCA\xAE";  // 十
    number += kDigit[n % 10];
    return std::string(kWord[((c % 5) + 5) % 5]) + "\xB7\xA8" + number;  // 法
}

} // namespace datagen
