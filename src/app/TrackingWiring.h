/*
 * Joins a tracking connection to the main window and its tracking window with signals in one
 * direction, and passes the window's refresh request back in the other. Call it once for a pair,
 * as a second call would connect everything again and each signal would arrive twice.
 */
#pragma once

#include "mainwindow/forms/MainUnit.h"
#include "tracking/TrackConnection.h"
#include "tracking/forms/TrackUnit.h"

namespace morlix {

// The panel owns the tracking connection; the main window's tracking window and icon follow it.
inline void connectTracking(TMainForm& window, TrackConnection& connection)
{
    // Read once, so FormTrack must already exist when this is called.
    TFormTrack* track = window.FormTrack;
    // Naming the window as context object ends the connection with the window, so the captured
    // reference is not used after it.
    QObject::connect(&connection, &TrackConnection::trackStateChanged, &window,
                     [&window](bool connected) { window.TrackStateMessage(connected ? 1 : 0); });
    QObject::connect(&connection, &TrackConnection::trackLog, track, &TFormTrack::AppendTrackLog);
    QObject::connect(&connection, &TrackConnection::expertListReceived, track, &TFormTrack::LoadExpertList);
    QObject::connect(&connection, &TrackConnection::orderRecordReceived, track,
                     &TFormTrack::HandleOrderRecord);
    QObject::connect(&connection, &TrackConnection::trackStatusChanged, track, &TFormTrack::setTrackStatus);
    QObject::connect(&connection, &TrackConnection::trackStateChanged, track, &TFormTrack::setLinkState);
    QObject::connect(&connection, &TrackConnection::retryScheduled, track, &TFormTrack::setRetryPending);
    QObject::connect(&window, &TMainForm::WM_TRACK_REFRESH, &connection, &TrackConnection::TrackRefresh);
}

} // namespace morlix
