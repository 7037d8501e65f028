#pragma once
// CIPAddressExUI: an IPv4 address field that draws its four octets itself
// and takes the mouse, the wheel and the keys directly, without a native
// window. A click picks the octet under it (the field is cut in four equal
// quarters); digits, arrows, the wheel, the period and Delete work on the
// picked octet, and with no octet picked they change nothing. Its text is
// always "a.b.c.d". Owned by its container; UI thread only.
#include <windows.h>

#include "uiframework/controls/edit.h"

namespace SkinUI {

class CIPAddressExUI : public CEditUI {
public:
    static constexpr DWORD kActiveBkColor = 0xFF3399FF;  // RGB 51, 153, 255

    CIPAddressExUI();
    ~CIPAddressExUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetInputFlags() override;
    void HandleEvent(TControlEvent& event) override;
    void PaintText(HDC hDC) override;

    // index 1 to 4; 0 for any other.
    int GetOctet(int index) const;
    // Each octet 0 to 255 (clamped); rewrites the text.
    void SetOctets(int first, int second, int third, int fourth);
    // 0 when none is picked, else 1 to 4.
    int GetActiveOctet() const { return m_nActiveSection; }
    // Writes the text from the octets.
    void UpdateText();

private:
    // The picked octet, null when none is picked.
    int* ActiveOctet();
    // Sets the picked octet (clamped) and rewrites the text; nothing when
    // none is picked.
    void SetActive(int value);
    void AppendDigit(wchar_t digit);
    void MoveActive(int to);

    int m_nFirst;
    int m_nSecond;
    int m_nThird;
    int m_nFourth;
    int m_nActiveSection;
    wchar_t m_chNum;
    CUIString m_strNum;
};

}  // namespace SkinUI
