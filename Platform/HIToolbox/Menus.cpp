// Menus of the headless toolbox.

#include <algorithm>
#include <cstring>
#include <map>

#include "CoreFoundation/CFRuntime.h"
#include "HIToolbox/ToolboxInternal.h"

using namespace zkiui;

namespace {
// Holds the menus put into the menu bar by InsertMenu, in insertion order, and is what
// GetMenuHandle and DeleteMenu search. The vector is allocated once and never deleted, so it stays
// usable for the whole life of the process.
std::vector<MenuRef>& menuList() {
  static auto* v = new std::vector<MenuRef>();
  return *v;
}
// Holds every menu made by CreateNewMenu until destroy removes it. resetMenus walks this list, so
// a menu is reachable here even if it was never inserted into the menu bar.
std::vector<MenuRef>& allMenus() {
  static auto* v = new std::vector<MenuRef>();
  return *v;
}
MenuRef menuOf(MenuRef m) { return liveMenu(m) ? m : nullptr; }
// Item indexes are 1-based. With 3 items, index 3 gives items[2], while 0 or 4 gives null, as does
// a menu that is no longer live.
ZKIMenuItem* itemOf(MenuRef m, MenuItemIndex i) {
  if (!menuOf(m) || i < 1 || i > m->items.size()) return nullptr;
  return &m->items[i - 1];
}
// Unlinks the menu from both lists and unregisters its handlers, target and menu before the
// delete, so that nothing registered still points at freed memory.
void destroy(MenuRef m) {
  auto& l = menuList();
  l.erase(std::remove(l.begin(), l.end(), m), l.end());
  auto& a = allMenus();
  a.erase(std::remove(a.begin(), a.end(), m), a.end());
  dropTargetHandlers(&m->target);
  registerTarget(&m->target, false);
  registerMenu(m, false);
  delete m;
}
// Reads a Pascal string: byte 0 is the length and the bytes after it are in the system encoding.
// They are converted to UTF-8 and then to UTF-16. A null string gives an empty result.
std::u16string pascal(ConstStr255Param s) {
  if (!s) return std::u16string();
  return u16FromUTF8(zkigfx::systemBytesToUTF8(s + 1, s[0]));
}
}  // namespace

namespace zkiui {
std::u16string menuItemText(MenuRef m, MenuItemIndex i) {
  ZKIMenuItem* it = itemOf(m, i);
  return it ? it->text : std::u16string();
}
// Works on a copy because destroy erases from allMenus while the loop runs. Every menu is
// destroyed whatever its retain count.
void resetMenus() {
  std::vector<MenuRef> all = allMenus();
  for (MenuRef m : all) destroy(m);
}
}  // namespace zkiui

// The attributes are ignored. The menu and its event target are registered before the menu is
// handed out, so menuOf and GetMenuEventTarget accept it at once.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu) {
  if (!outMenu) return paramErr;
  MenuRef m = new OpaqueMenuRef();
  m->id = menuID;
  m->target.kind = OpaqueEventTargetRef::kMenu;
  m->target.owner = m;
  registerMenu(m, true);
  registerTarget(&m->target, true);
  allMenus().push_back(m);
  *outMenu = m;
  return noErr;
}
MenuRef NewMenu(MenuID menuID, ConstStr255Param title) {
  MenuRef m = nullptr;
  CreateNewMenu(menuID, 0, &m);
  if (m) m->title = pascal(title);
  return m;
}
void DisposeMenu(MenuRef menu) { ReleaseMenu(menu); }
OSStatus RetainMenu(MenuRef menu) {
  if (!menuOf(menu)) return paramErr;
  ++menu->refs;
  return noErr;
}
// Destroys the menu once its count reaches zero or less. After that, further calls with the
// reference fail with paramErr because the menu is no longer live.
OSStatus ReleaseMenu(MenuRef menu) {
  if (!menuOf(menu)) return paramErr;
  if (--menu->refs <= 0) destroy(menu);
  return noErr;
}
ItemCount GetMenuRetainCount(MenuRef menu) { return menuOf(menu) ? (ItemCount)menu->refs : 0; }
Boolean ZKIIsValidMenu(MenuRef menu) { return liveMenu(menu); }

MenuID GetMenuID(MenuRef menu) { return menuOf(menu) ? menu->id : 0; }
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title) {
  if (!menuOf(menu)) return paramErr;
  menu->title = u16(title);
  return noErr;
}
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle) {
  if (!outTitle) return paramErr;
  *outTitle = nullptr;
  if (!menuOf(menu)) return paramErr;
  *outTitle = cfstr(menu->title);
  return noErr;
}
// The MenuID argument is ignored: a menu is always appended at the end, and inserting it again
// changes nothing.
void InsertMenu(MenuRef menu, MenuID) {
  if (!menuOf(menu)) return;
  auto& l = menuList();
  if (std::find(l.begin(), l.end(), menu) == l.end()) l.push_back(menu);
}
// Removes every inserted menu with this ID from the menu bar list. The menus themselves stay alive
// and valid.
void DeleteMenu(MenuID menuID) {
  auto& l = menuList();
  l.erase(std::remove_if(l.begin(), l.end(), [&](MenuRef m) { return m->id == menuID; }), l.end());
}
// Returns the first match in insertion order. A menu that was created but never inserted is not
// found.
MenuRef GetMenuHandle(MenuID menuID) {
  for (MenuRef m : menuList())
    if (m->id == menuID) return m;
  return nullptr;
}
MenuRef GetMenuRef(MenuID menuID) { return GetMenuHandle(menuID); }

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand commandID, MenuItemIndex* outNewItem) {
  if (outNewItem) *outNewItem = 0;
  if (!menuOf(menu)) return paramErr;
  // The cap keeps the new 1-based index within MenuItemIndex: with 0xFFFE items already present, a
  // further append is refused.
  if (menu->items.size() >= 0xFFFE) return memFullErr;
  ZKIMenuItem it;
  it.text = u16(text);
  it.attributes = attributes;
  it.command = commandID;
  it.enabled = !(attributes & kMenuItemAttrDisabled);
  menu->items.push_back(it);
  if (outNewItem) *outNewItem = (MenuItemIndex)menu->items.size();
  return noErr;
}
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                        MenuItemAttributes attributes, MenuCommand commandID) {
  if (!menuOf(menu)) return paramErr;
  ZKIMenuItem it;
  it.text = u16(text);
  it.attributes = attributes;
  it.command = commandID;
  it.enabled = !(attributes & kMenuItemAttrDisabled);
  // An afterItem of 0 inserts at the front, and any afterItem past the end appends. For example,
  // with 2 items and afterItem 5, at is 2 and the item goes last.
  size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + (long)at, it);
  return noErr;
}
// Each ';' starts a new item. "Cut;Copy" gives two items, and a trailing ';' as in "Cut;" adds an
// empty second item.
void AppendMenu(MenuRef menu, ConstStr255Param data) {
  if (!menuOf(menu) || !data) return;
  std::u16string all = pascal(data);
  size_t start = 0;
  for (;;) {
    size_t semi = all.find(u';', start);
    ZKIMenuItem it;
    it.text = all.substr(start, semi == std::u16string::npos ? std::u16string::npos : semi - start);
    menu->items.push_back(it);
    if (semi == std::u16string::npos) break;
    start = semi + 1;
  }
}
void AppendMenuItemText(MenuRef menu, ConstStr255Param text) {
  if (!menuOf(menu) || !text) return;
  ZKIMenuItem it;
  it.text = pascal(text);
  menu->items.push_back(it);
}
void InsertMenuItemText(MenuRef menu, ConstStr255Param text, MenuItemIndex afterItem) {
  if (!menuOf(menu) || !text) return;
  ZKIMenuItem it;
  it.text = pascal(text);
  size_t at = std::min<size_t>(afterItem, menu->items.size());
  menu->items.insert(menu->items.begin() + (long)at, it);
}
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
  ZKIMenuItem* it = itemOf(menu, item);
  // A dead menu gives paramErr, while a live menu with a bad index gives menuItemNotFoundErr.
  if (!it) return menuOf(menu) ? (OSStatus)menuItemNotFoundErr : (OSStatus)paramErr;
  it->text = u16(text);
  return noErr;
}
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
  if (!outText) return paramErr;
  *outText = nullptr;
  ZKIMenuItem* it = itemOf(menu, item);
  if (!it) return menuOf(menu) ? (OSStatus)menuItemNotFoundErr : (OSStatus)paramErr;
  *outText = cfstr(it->text);
  return noErr;
}
void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text) {
  ZKIMenuItem* it = itemOf(menu, item);
  if (it && text) it->text = pascal(text);
}
// The length byte is cleared first, so any failure leaves an empty Pascal string.
void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text) {
  if (!text) return;
  text[0] = 0;
  ZKIMenuItem* it = itemOf(menu, item);
  if (!it) return;
  zkigfx::utf8ToSystemPascal(utf8(it->text), text);
}
void DeleteMenuItem(MenuRef menu, MenuItemIndex item) {
  if (!itemOf(menu, item)) return;
  menu->items.erase(menu->items.begin() + (item - 1));
}
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems) {
  if (!menuOf(menu)) return paramErr;
  if (firstItem < 1 || firstItem > menu->items.size()) return menuItemNotFoundErr;
  // The count is clipped to the items from firstItem onward. With 5 items, firstItem 4 and
  // numItems 10, n is min(10, 2) = 2, so items 4 and 5 are removed.
  size_t n = std::min<size_t>(numItems, menu->items.size() - (firstItem - 1));
  menu->items.erase(menu->items.begin() + (firstItem - 1),
                    menu->items.begin() + (long)(firstItem - 1 + n));
  return noErr;
}
UInt16 CountMenuItems(MenuRef menu) { return menuOf(menu) ? (UInt16)menu->items.size() : 0; }

// Item 0 stands for the whole menu and sets the menu's own flag, leaving each item's flag
// unchanged.
void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (!menuOf(menu)) return;
  if (item == 0) menu->enabled = true;
  else if (ZKIMenuItem* it = itemOf(menu, item)) it->enabled = true;
}
void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (!menuOf(menu)) return;
  if (item == 0) menu->enabled = false;
  else if (ZKIMenuItem* it = itemOf(menu, item)) it->enabled = false;
}
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  if (!menuOf(menu)) return false;
  if (item == 0) return menu->enabled;
  ZKIMenuItem* it = itemOf(menu, item);
  // An item counts as enabled only when both it and its menu are enabled.
  return it && it->enabled && menu->enabled;
}
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked) {
  if (ZKIMenuItem* it = itemOf(menu, item)) it->mark = checked ? checkMark : noMark;
}
void SetItemMark(MenuRef menu, MenuItemIndex item, UInt16 markChar) {
  if (ZKIMenuItem* it = itemOf(menu, item)) it->mark = markChar;
}
void GetItemMark(MenuRef menu, MenuItemIndex item, UInt16* markChar) {
  if (!markChar) return;
  ZKIMenuItem* it = itemOf(menu, item);
  *markChar = it ? it->mark : 0;
}
OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID) {
  ZKIMenuItem* it = itemOf(menu, item);
  // Unlike the text calls, a dead menu also yields menuItemNotFoundErr here.
  if (!it) return menuItemNotFoundErr;
  it->command = commandID;
  return noErr;
}
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
  if (!outCommandID) return paramErr;
  *outCommandID = 0;
  ZKIMenuItem* it = itemOf(menu, item);
  if (!it) return menuItemNotFoundErr;
  *outCommandID = it->command;
  return noErr;
}
OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon) {
  ZKIMenuItem* it = itemOf(menu, item);
  if (!it) return menuItemNotFoundErr;
  it->refCon = refCon;
  return noErr;
}
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon) {
  if (!refCon) return paramErr;
  *refCon = nullptr;
  ZKIMenuItem* it = itemOf(menu, item);
  if (!it) return menuItemNotFoundErr;
  *refCon = it->refCon;
  return noErr;
}

// A width of 0 or more set by SetMenuWidth wins. Otherwise the result is the widest item text
// measured by zkigfx::textWidth plus 38, capped at 32767. For example, a widest text of 100 gives
// 138.
SInt16 GetMenuWidth(MenuRef menu) {
  if (!menuOf(menu)) return 0;
  if (menu->explicitWidth >= 0) return menu->explicitWidth;
  SInt32 widest = 0;
  for (const ZKIMenuItem& it : menu->items) widest = std::max(widest, zkigfx::textWidth(it.text, 13, 0));
  return (SInt16)std::min<SInt32>(widest + 38, 32767);
}
void SetMenuWidth(MenuRef menu, SInt16 width) {
  // Negative widths are stored as 0, so only CalcMenuSize, which sets -1, brings back the measured
  // width.
  if (menuOf(menu)) menu->explicitWidth = width < 0 ? 0 : width;
}
// Each item takes 19 plus 8 overall, so 3 items give 65. A dead menu gives 0.
SInt16 GetMenuHeight(MenuRef menu) {
  return menuOf(menu) ? (SInt16)std::min<size_t>(menu->items.size() * 19 + 8, 32767) : 0;
}
void CalcMenuSize(MenuRef menu) {
  if (menuOf(menu)) menu->explicitWidth = -1;
}
// The target is embedded in the menu, so it stays valid only until destroy deletes the menu.
EventTargetRef GetMenuEventTarget(MenuRef menu) { return menuOf(menu) ? &menu->target : nullptr; }
