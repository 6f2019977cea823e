/*
 * Rewrites the load-game panel's row 148 so that its picture spans the screen and its list sits in
 * the centred box. It then appends the five list buttons and the three system-menu buttons as
 * shown rows. Button gives each of them the same 80 x 24 centred look, so only id, place and
 * caption differ.
 */
#include "datagen/demo_save_panels.h"

#include <string>

namespace datagen {

// Ids 410 to 415 are the captions that the list and menu buttons name. The captions 399 and 384
// come from kDemoTitleTexts instead.
const DemoText kDemoSaveTexts[14] = {
    {0, "\xB5\xC8\xBC\xB6"},  // 等级
    {121, "\xD0\xA1\xCA\xB1"},  // 小时
    {122, "\xB7\xD6"},  // 分
    // 确定删除这个存档吗?
    {317, "\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xD5\xE2\xB8\xF6\xB4\xE6\xB5\xB5\xC2\xF0?"},
    {318, "\xB5\xD8\xD3\xFC\xC4\xD1\xB6\xC8\xD2\xD1\xBF\xAA\xC6\xF4"},  // 地狱难度已开启
    {319, "\xB8\xD0\xD0\xBB\xCD\xE6\xCD\xEA\xB1\xBE\xD3\xCE\xCF\xB7"},  // 感谢玩完本游戏
    {320, "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC"},  // 保存失败
    {322, "\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC"},  // 读取失败
    {410, "\xC9\xBE\xB3\xFD"},  // 删除
    {411, "\xB6\xC1\xC8\xA1"},  // 读取
    {412, "\xC9\xCF\xD2\xBB\xD2\xB3"},  // 上一页
    {413, "\xCF\xC2\xD2\xBB\xD2\xB3"},  // 下一页
    {414, "\xBC\xCC\xD0\xF8\xD3\xCE\xCF\xB7"},  // 继续游戏
    {415, "\xB1\xA3\xB4\xE6\xCD\xCB\xB3\xF6"},  // 保存退出
};

namespace {

PanelRow Button(int id, int x, int y, int caption) {
    PanelRow r = ShownRow("SaveButton" + std::to_string(id), id, "6", std::to_string(kDemoButtonAnim), x, y);
    r.width = "80";
    r.height = "24";
    r.caption = std::to_string(caption);
    r.centred = "1";
    return r;
}

} // namespace

void AddDemoSavePanelRows(std::vector<PanelRow>& rows) {
    for (PanelRow& r : rows) {
        if (r.id != "148") continue;
        // Each field holds the panel's value, then the list's. With the box at (80, 30), this
        // gives x "0*100", y "0*44", width "640*440" and height "480*86".
        r.x = "0*" + std::to_string(kDemoSaveListX + kDemoSaveRow[0]);
        r.y = "0*" + std::to_string(kDemoSaveListY + kDemoSaveRow[1]);
        r.width = "640*" + std::to_string(kDemoSaveRow[2]);
        r.height = "480*" + std::to_string(kDemoSaveRow[3]);
    }
    for (const DemoSaveButton& b : kDemoSaveButtons)
        rows.push_back(Button(b.id, kDemoSaveListX + b.x, kDemoSaveListY + kDemoSaveButtonY, b.caption));
    // Menu buttons take their x and y as given, while list buttons are offset by the box's corner:
    // button 149 lands at (100, 406).
    for (const DemoMenuButton& b : kDemoMenuButtons) rows.push_back(Button(b.id, b.x, b.y, b.caption));
}

} // namespace datagen
