#pragma once

// Reading a window as a screen reader does: its answer to WM_GETOBJECT,
// taken through ObjectFromLresult the way the accessibility runtime hands
// it to a reader, and the few questions the tests ask it.

#include <windows.h>
#include <oleacc.h>

#include <memory>
#include <string>

namespace apptest {

struct ReleaseCom {
    void operator()(IUnknown* object) const { object->Release(); }
};
using Accessible = std::unique_ptr<IAccessible, ReleaseCom>;

inline Accessible AccessibleOf(HWND window) {
    const LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    if (answer <= 0) return nullptr;
    IAccessible* object = nullptr;
    if (FAILED(ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)))) return nullptr;
    return Accessible(object);
}

inline VARIANT Child(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// The string a getter handed out, freed; empty where it gave none.
inline std::wstring TakeString(HRESULT result, BSTR text) {
    const std::wstring copy = result == S_OK && text ? std::wstring(text) : std::wstring();
    SysFreeString(text);
    return copy;
}

inline std::wstring NameOf(IAccessible& object, long id) {
    BSTR name = nullptr;
    const HRESULT result = object.get_accName(Child(id), &name);
    return TakeString(result, name);
}

inline std::wstring DefaultActionOf(IAccessible& object, long id) {
    BSTR action = nullptr;
    const HRESULT result = object.get_accDefaultAction(Child(id), &action);
    return TakeString(result, action);
}

inline long RoleOf(IAccessible& object, long id) {
    VARIANT role;
    VariantInit(&role);
    return object.get_accRole(Child(id), &role) == S_OK && role.vt == VT_I4 ? role.lVal : 0;
}

inline long StateOf(IAccessible& object, long id) {
    VARIANT state;
    VariantInit(&state);
    return object.get_accState(Child(id), &state) == S_OK && state.vt == VT_I4 ? state.lVal : 0;
}

inline long ChildCount(IAccessible& object) {
    long count = -1;
    object.get_accChildCount(&count);
    return count;
}

// The child id the object reports focused; 0 for none or itself.
inline long FocusedChild(IAccessible& object) {
    VARIANT focus;
    VariantInit(&focus);
    return object.get_accFocus(&focus) == S_OK && focus.vt == VT_I4 ? focus.lVal : 0;
}

}  // namespace apptest
