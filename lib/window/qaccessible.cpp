/*
 * Gives a window an IAccessible whose answers come from an AccessibleSource. QAccessible::Answer
 * makes one AccessibleObject the first time it is asked for the client object, and hands that same
 * object out on later requests through LresultFromObject. The object keeps a raw pointer to the
 * source until Disconnect; after that, methods that need the source return RPC_E_DISCONNECTED or
 * fall back to the system's standard object. Child id CHILDID_SELF means the window itself: the
 * source answers first, and the standard object answers when the source gives an empty string or
 * zero. Child ids 1..n name the source's parts 0..n-1.
 */
#include "window/qaccessible.h"

namespace kiln {
namespace qwin {

using qstd::QString;

// The default gives a default-constructed part for every index; AccessibleObject reads the part's
// name, role, state, rect and defaultAction from what this returns.
AccessiblePart AccessibleSource::AccessiblePartAt(int) const {
    return AccessiblePart();
}

// With this default no part has an action, so accDoDefaultAction on a part answers
// DISP_E_MEMBERNOTFOUND.
bool AccessibleSource::DoAccessibleAction(int) {
    return false;
}

namespace {

// The BSTR goes out through a COM out parameter, so the caller owns and frees it.
BSTR MakeBstr(const QString& text) {
    return SysAllocString(text.c_str());
}

// Only a VT_I4 variant holding CHILDID_SELF counts as self; any other variant type is also
// rejected by PartOf, so the caller gets E_INVALIDARG.
bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

// The window's IAccessible. Questions about the window itself go to the
// system's standard object unless the source answers them; child ids 1..n
// are the source's parts.
class AccessibleObject final : public IAccessible {
public:
    // If the standard object cannot be made, standard stays null; every fallback checks for null
    // and then answers S_FALSE, E_FAIL or DISP_E_MEMBERNOTFOUND instead.
    AccessibleObject(HWND window, AccessibleSource* source) : window(window), source(source) {
        CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard));
    }
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // Clients may hold this object after its QAccessible is gone; clearing source makes Connected
    // false, so the object never reaches a destroyed source.
    void Disconnect() { source = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // All three identities return the same pointer, because IAccessible derives from
        // IDispatch, which derives from IUnknown.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The destructor is private, so dropping the last reference here is the only way the
        // object is destroyed.
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: screen readers call the interface's methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!standard) return E_FAIL;
        return standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        if (!Connected()) return RPC_E_DISCONNECTED;
        *count = source->AccessiblePartCount();
        return S_OK;
    }
    // S_FALSE with a null out tells the client the part is a simple element; it then asks this
    // object again, passing the child id.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Connected()) return RPC_E_DISCONNECTED;
        // The parts are simple elements: the parent answers for them.
        return PartOf(child) >= 0 ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        if (!Connected()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) {
            const QString own = source->AccessibleName();
            // An empty name from the source lets the system's standard name for the window show
            // through.
            if (own.IsEmpty()) return standard ? standard->get_accName(child, name) : S_FALSE;
            *name = MakeBstr(own);
            return S_OK;
        }
        const int part = PartOf(child);
        if (part < 0) return E_INVALIDARG;
        *name = MakeBstr(source->AccessiblePartAt(part).name);
        return S_OK;
    }
    // Parts have no value, and this does not consult the source, so it needs no Connected check.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        if (IsSelf(child) && standard) return standard->get_accValue(child, value);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        if (IsSelf(child) && standard) return standard->get_accDescription(child, text);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        VariantInit(role);
        if (!Connected()) return RPC_E_DISCONNECTED;
        long value = 0;
        if (IsSelf(child)) {
            value = source->AccessibleRole();
            // A role of zero from the source means it has no role of its own, so the standard
            // object supplies one.
            if (!value) return standard ? standard->get_accRole(child, role) : S_FALSE;
        } else {
            const int part = PartOf(child);
            if (part < 0) return E_INVALIDARG;
            value = source->AccessiblePartAt(part).role;
        }
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        VariantInit(state);
        if (!Connected()) return RPC_E_DISCONNECTED;
        // The window's own state always comes from the standard object; only parts report a state
        // from the source.
        if (IsSelf(child)) return standard ? standard->get_accState(child, state) : S_FALSE;
        const int part = PartOf(child);
        if (part < 0) return E_INVALIDARG;
        state->vt = VT_I4;
        state->lVal = source->AccessiblePartAt(part).state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        if (!help) return E_POINTER;
        *help = nullptr;
        if (IsSelf(child) && standard) return standard->get_accHelp(child, help);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        if (IsSelf(child) && standard) return standard->get_accHelpTopic(file, child, topic);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        if (!keys) return E_POINTER;
        *keys = nullptr;
        if (IsSelf(child) && standard) return standard->get_accKeyboardShortcut(child, keys);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        VariantInit(focus);
        // Parts are searched only while the window has keyboard focus. The first part with
        // STATE_SYSTEM_FOCUSED gives child id i+1; for example, focus on part 2 reports 3.
        if (Connected() && GetFocus() == window) {
            for (int i = 0; i < source->AccessiblePartCount(); ++i) {
                if (source->AccessiblePartAt(i).state & STATE_SYSTEM_FOCUSED) {
                    focus->vt = VT_I4;
                    focus->lVal = i + 1;
                    return S_OK;
                }
            }
        }
        return standard ? standard->get_accFocus(focus) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        VariantInit(selection);
        if (!Connected()) return RPC_E_DISCONNECTED;
        // Only the first selected part is reported, even if several are flagged; if none is
        // flagged the answer is S_FALSE.
        for (int i = 0; i < source->AccessiblePartCount(); ++i) {
            if (source->AccessiblePartAt(i).state & STATE_SYSTEM_SELECTED) {
                selection->vt = VT_I4;
                selection->lVal = i + 1;
                return S_OK;
            }
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        if (!Connected()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) {
            const QString own = source->AccessibleDefaultAction();
            if (own.IsEmpty()) return standard ? standard->get_accDefaultAction(child, action) : S_FALSE;
            *action = MakeBstr(own);
            return S_OK;
        }
        const int part = PartOf(child);
        if (part < 0) return E_INVALIDARG;
        const QString words = source->AccessiblePartAt(part).defaultAction;
        if (words.IsEmpty()) return S_FALSE;
        *action = MakeBstr(words);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (IsSelf(child) && standard) return standard->accSelect(flags, child);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* cx, long* cy, VARIANT child) override {
        if (!x || !y || !cx || !cy) return E_POINTER;
        if (!Connected()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) return standard ? standard->accLocation(x, y, cx, cy, child) : S_FALSE;
        const int part = PartOf(child);
        if (part < 0) return E_INVALIDARG;
        // Part rects are in client coordinates and are mapped to the screen. For example, rect
        // (10,20,110,40) with the client origin at screen (300,200) gives x 310, y 220, cx 100, cy
        // 20.
        RECT rect = source->AccessiblePartAt(part).rect;
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        *x = rect.left;
        *y = rect.top;
        *cx = rect.right - rect.left;
        *cy = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        VariantInit(end);
        if (!Connected()) return RPC_E_DISCONNECTED;
        const long count = source->AccessiblePartCount();
        long target = 0;
        if (IsSelf(start)) {
            // With no parts, both FIRSTCHILD and LASTCHILD leave target at 0, so the answer is
            // S_FALSE. Other directions from the window itself go to the standard object.
            if (direction == NAVDIR_FIRSTCHILD) target = count > 0 ? 1 : 0;
            else if (direction == NAVDIR_LASTCHILD) target = count;
            else return standard ? standard->accNavigate(direction, start, end) : S_FALSE;
        } else {
            const int part = PartOf(start);
            if (part < 0) return E_INVALIDARG;
            // With part index p, NEXT gives child id p+2 and PREVIOUS gives child id p. With 3
            // parts, NEXT from id 2 gives 3 and from id 3 gives nothing; PREVIOUS from id 1 gives
            // nothing. Other directions leave target at 0.
            if (direction == NAVDIR_NEXT && part + 1 < count) target = part + 2;
            if (direction == NAVDIR_PREVIOUS && part > 0) target = part;
        }
        if (!target) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = target;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        if (!Connected()) return RPC_E_DISCONNECTED;
        POINT point = {x, y};
        // The point is converted to client coordinates to match the part rects. The first part
        // containing it wins; points outside every part go to the standard object.
        ScreenToClient(window, &point);
        for (int i = 0; i < source->AccessiblePartCount(); ++i) {
            const RECT rect = source->AccessiblePartAt(i).rect;
            if (PtInRect(&rect, point)) {
                hit->vt = VT_I4;
                hit->lVal = i + 1;
                return S_OK;
            }
        }
        return standard ? standard->accHitTest(x, y, hit) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!Connected()) return RPC_E_DISCONNECTED;
        if (IsSelf(child)) {
            // The source is tried first; if it declines, the standard object may still act on the
            // window.
            if (source->DoAccessibleDefaultAction()) return S_OK;
            return standard ? standard->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
        }
        const int part = PartOf(child);
        if (part < 0) return E_INVALIDARG;
        return source->DoAccessibleAction(part) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~AccessibleObject() {
        if (standard) standard->Release();
    }
    // The object is also disconnected once the window itself is destroyed, even if Disconnect was
    // never called.
    bool Connected() const { return source && IsWindow(window); }
    // The part a child id names, or -1.
    int PartOf(const VARIANT& child) const {
        // This reads the source, so every caller checks Connected first. With 3 parts, ids 1..3
        // map to parts 0..2, while 0 and 4 give -1.
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > source->AccessiblePartCount()) return -1;
        return static_cast<int>(child.lVal - 1);
    }

    // The one initial reference belongs to QAccessible and is dropped in its Disconnect.
    LONG references = 1;
    HWND window;
    AccessibleSource* source;
    IAccessible* standard = nullptr;
};

// The COM object is not made here; Answer creates it on the first request.
QAccessible::QAccessible(AccessibleSource& source) : source(source) {}

// Disconnecting here keeps clients that still hold the object from calling into a destroyed
// source.
QAccessible::~QAccessible() {
    Disconnect();
}

bool QAccessible::Answer(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Requests for other object ids get false, leaving them to the caller. The id is compared as a
    // 32-bit LONG because OBJID_CLIENT is a negative LONG.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) return false;
    // Made once and reused for later requests; LresultFromObject takes its own reference, separate
    // from the one QAccessible holds.
    if (!object) object = new AccessibleObject(window, &source);
    *result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    return true;
}

void QAccessible::Disconnect() {
    if (!object) return;
    // The object is disconnected before QAccessible's reference is released, so a client still
    // holding it meets RPC_E_DISCONNECTED rather than the dead source.
    object->Disconnect();
    object->Release();
    object = nullptr;
}

void QAccessible::NotifyNameChange(HWND window) {
    // Clients that hear this re-ask for the window's name, which get_accName takes from
    // AccessibleName first.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void QAccessible::NotifyPartFocus(HWND window, int index) {
    // index is a zero-based part, while the event carries child id index+1, the same numbering
    // PartOf undoes.
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, index + 1);
}

}  // namespace qwin
}  // namespace kiln
