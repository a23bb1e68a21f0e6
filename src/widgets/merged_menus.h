#pragma once
// A child window whose menus the frame shows left of its own while the window is active.

#include <QList>

class QAction;

namespace termika {

class MergedMenus {
public:
    virtual ~MergedMenus() = default;
    //! The menu bar entries of the window, in order (menus by their menuAction()).
    virtual QList<QAction*> MenuBarActions() const = 0;
};

} // namespace termika
