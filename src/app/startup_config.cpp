/*
 * Reads the start-up settings from three ini files into globals. These are the begin scene and the
 * version, the damage limits from define.ini, and the display capabilities that set the alpha mode
 * and the zoom switch. ResetStartupConfig sets the same globals back to zero.
 */
#include "app/startup_config.h"

#include <string>

#include "app/game_data.h"
#include "core/directories.h"
#include "core/ini_file.h"
#include "core/txt_table.h"
#include "platform/msgbox.h"

int32_t g_BeginScene = 0;
float g_GameVersion = 0.0f;
int32_t g_Cap3dFunc = 0;
int32_t g_CapVideoMemory = 0;
int32_t g_CapZoom = 0;
int32_t g_CapAlpha = 0;
float g_CapDXVersion = 0.0f;
int32_t g_AlphaMode = 0;

void ResetStartupConfig() {
    g_BeginScene = 0;
    g_GameVersion = 0.0f;
    ResetDefineValues();
    g_Cap3dFunc = g_CapVideoMemory = g_CapZoom = g_CapAlpha = 0;
    g_CapDXVersion = 0.0f;
    g_AlphaMode = 0;
}

int LoadStartupConfig() {
    const std::string prog = GetProgramDirectory();

    const std::string tamiro = prog + "tamiro.ini";
    {
        CIniFile ini;
        if (ini.OpenFileRead(tamiro.c_str())) {
            ini.ReadInt("BeginScn", &g_BeginScene);
            ini.ReadFloat("Version", &g_GameVersion);
            g_GameVersion = 2.0f;
            ini.Close();
        } else {
            // A missing tamiro.ini shows a box and loading goes on; a missing define.ini below is
            // passed over without any box.
            plat::CannotOpenBox(tamiro);
        }
    }

    {
        const std::string define = std::string(GetMbDirectory()) + "define.ini";
        CIniFile ini;
        if (ini.OpenFileRead(define.c_str())) {
            ini.ReadInt("MaxIceDp", &g_MaxIceDp);
            ini.ReadInt("MaxFireDp", &g_MaxFireDp);
            ini.ReadInt("MaxPoisonDp", &g_MaxPoisonDp);
            ini.ReadInt("PoisonRate", &g_PoisonRate);
            ini.ReadInt("FireRate", &g_FireRate);
            ini.Close();
        }
    }

    const std::string caps = prog + "DisplayCapability.INI";
    CIniFile ini;
    // Without the capability file the function still returns 1, and the capability globals keep
    // whatever values they held before.
    if (!ini.OpenFileRead(caps.c_str())) {
        plat::CannotOpenBox(caps);
        return 1;
    }
    // Keys the file lacks read as 0 (the reader leaves them unset).
    int32_t f3d = 0, vmem = 0, zoom = 0, alpha = 0;
    float dx = 0.0f;
    ini.ReadInt("3dFunc", &f3d);
    ini.ReadInt("VedioMemory", &vmem);
    ini.ReadInt("ZoomCap", &zoom);
    ini.ReadInt("AlphaCap", &alpha);
    // A file without a readable DXVersion (missing, or consumed by an
    // earlier key out of order) says nothing about the version: refusing
    // the machine on a default would stop a game that runs fine.
    const int haveVersion = ini.ReadFloat("DXVersion", &dx);
    g_Cap3dFunc = f3d;
    g_CapVideoMemory = vmem;
    g_CapZoom = zoom;
    g_CapAlpha = alpha;
    // Alpha mode needs both capabilities: 3dFunc 1 with AlphaCap 0 gives 0, and both non-zero give
    // 1.
    g_AlphaMode = (f3d != 0 && alpha != 0) ? 1 : 0;
    g_GameData.m_ZoomCap = zoom != 0 ? 1 : 0;
    if (haveVersion) {
        g_CapDXVersion = dx;
        // Versions below 8.1 show the old-DirectX text, but only versions below 8.0 fail. For
        // example, 8.05 shows the box and returns 1, while 7.0 shows it and returns 0.
        if (dx < 8.1f) {
            const char* text = g_TextTable.GetCell(kTextOldDirectX, 1);
            plat::MessageBox(text ? text : "", "", plat::MB_OK);
            if (dx < 8.0f) return 0;
        }
    }
    ini.Close();
    return 1;
}
