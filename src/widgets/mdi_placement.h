#pragma once
// Where a new child window of the frame opens: wholly inside the visible part of the MDI area.

class QMdiSubWindow;

namespace termika {

//! Moves a shown child window inside its MDI area's viewport: to the centre when `centre`, else
//! only as far as needed from where the area put it. A window larger than the area starts at the
//! top left corner, so its title bar and close button stay in reach.
void PlaceInside(QMdiSubWindow* sub, bool centre);

} // namespace termika
