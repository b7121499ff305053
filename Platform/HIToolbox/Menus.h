// Menus of the headless toolbox: reference-counted lists of items (text,
// command id, enabled flag, mark). Item indexes count from 1; index 0 in
// EnableMenuItem/DisableMenuItem means the whole menu. Every call accepts a
// null menu.
//
// Width (GetMenuWidth): the widest item text in the system font (fixed
// metrics, Graphics/QuickDraw.h) plus 38 pixels, unless SetMenuWidth fixed
// it; CalcMenuSize returns to the computed width.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "HIToolbox/HIToolboxTypes.h"

typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
enum { kMenuItemAttrDisabled = 1u << 0, kMenuItemAttrSeparator = 1u << 6 };
enum { noMark = 0, checkMark = 0x12 };
enum { kHIMenuAppendItem = 0xFFFF };
enum { menuPropertyInvalid = -5603, menuItemNotFoundErr = -5616, menuInvalidErr = -5623 };

ZKI_EXTERN_C_BEGIN
ZKI_EXPORT OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
// The old creator (title a Pascal string).
ZKI_EXPORT MenuRef NewMenu(MenuID menuID, ConstStr255Param title);
// DisposeMenu releases the caller's reference.
ZKI_EXPORT void DisposeMenu(MenuRef menu);
ZKI_EXPORT OSStatus RetainMenu(MenuRef menu);
ZKI_EXPORT OSStatus ReleaseMenu(MenuRef menu);
ZKI_EXPORT ItemCount GetMenuRetainCount(MenuRef menu);
ZKI_EXPORT Boolean ZKIIsValidMenu(MenuRef menu);

ZKI_EXPORT MenuID GetMenuID(MenuRef menu);
ZKI_EXPORT OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
ZKI_EXPORT OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);
// The menu list: InsertMenu makes a menu findable by its id (GetMenuHandle,
// popups created with that id); DeleteMenu takes it out.
ZKI_EXPORT void InsertMenu(MenuRef menu, MenuID beforeID);
ZKI_EXPORT void DeleteMenu(MenuID menuID);
ZKI_EXPORT MenuRef GetMenuHandle(MenuID menuID);
ZKI_EXPORT MenuRef GetMenuRef(MenuID menuID);

ZKI_EXPORT OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                                   MenuItemAttributes attributes,
                                                   MenuCommand commandID,
                                                   MenuItemIndex* outNewItem);
// afterItem 0 inserts at the top.
ZKI_EXPORT OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text,
                                                   MenuItemIndex afterItem,
                                                   MenuItemAttributes attributes,
                                                   MenuCommand commandID);
// Pascal-string forms (text in the system encoding); AppendMenu appends one
// item per ';'-separated part, like the old call, without metacharacters.
ZKI_EXPORT void AppendMenu(MenuRef menu, ConstStr255Param data);
ZKI_EXPORT void AppendMenuItemText(MenuRef menu, ConstStr255Param text);
ZKI_EXPORT void InsertMenuItemText(MenuRef menu, ConstStr255Param text, MenuItemIndex afterItem);
ZKI_EXPORT OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
ZKI_EXPORT OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item,
                                               CFStringRef* outText);
ZKI_EXPORT void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param text);
ZKI_EXPORT void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 text);
ZKI_EXPORT void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
ZKI_EXPORT OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems);
ZKI_EXPORT UInt16 CountMenuItems(MenuRef menu);

ZKI_EXPORT void EnableMenuItem(MenuRef menu, MenuItemIndex item);
ZKI_EXPORT void DisableMenuItem(MenuRef menu, MenuItemIndex item);
ZKI_EXPORT Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
ZKI_EXPORT void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
ZKI_EXPORT void SetItemMark(MenuRef menu, MenuItemIndex item, UInt16 markChar);
ZKI_EXPORT void GetItemMark(MenuRef menu, MenuItemIndex item, UInt16* markChar);
ZKI_EXPORT OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
ZKI_EXPORT OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item,
                                         MenuCommand* outCommandID);
ZKI_EXPORT OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
ZKI_EXPORT OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* refCon);

ZKI_EXPORT SInt16 GetMenuWidth(MenuRef menu);
ZKI_EXPORT void SetMenuWidth(MenuRef menu, SInt16 width);
ZKI_EXPORT SInt16 GetMenuHeight(MenuRef menu);
ZKI_EXPORT void CalcMenuSize(MenuRef menu);
ZKI_EXPORT EventTargetRef GetMenuEventTarget(MenuRef menu);
ZKI_EXTERN_C_END
