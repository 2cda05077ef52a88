/*
 * A scoped wait cursor: the constructor pushes an override cursor and the destructor pops it.
 */
#include "app/CurseurOccupe.h"

#include <QCursor>
#include <QGuiApplication>

CurseurOccupe::CurseurOccupe() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

CurseurOccupe::~CurseurOccupe() { QGuiApplication::restoreOverrideCursor(); }
