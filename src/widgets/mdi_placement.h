#pragma once
// Where a new child window of the frame opens: wholly inside the visible part of the MDI area.

class QMdiArea;
class QMdiSubWindow;

namespace termika {

//! Moves a shown child window inside its MDI area's viewport: to the centre when `centre`, else
//! only as far as needed from where the area put it. A window larger than the area starts at the
//! top left corner, so its title bar and close button stay in reach.
void PlaceInside(QMdiSubWindow* sub, bool centre);

//! "Мозаикой": the area's windows on a grid of equal cells that fills the viewport, in the
//! area's order. A window whose size the user may change fills its cell; one of a fixed size (most
//! tool windows) keeps it, at its cell's top left corner, moved in as far as the viewport allows.
void TileInside(QMdiArea* area);

} // namespace termika
