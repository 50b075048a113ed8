#pragma once

#include <QString>
#include <QUrl>

// Settings of the build, with the run-time overrides the product allows.
namespace orvalo::config {

QString productName();
QString version();
QString appIdentifier();

// The planning service's origin without a trailing slash: ORVALO_API_BASE when
// set, else the build setting, else the address of the embedded service once
// it runs. Empty when none is known yet.
QString apiBase();
// True when neither the environment nor the build names a service, so the
// app runs its own on loopback.
bool usesEmbeddedService();
void setEmbeddedApiBase(const QString &origin);
// True when the app's own service transcribes voice notes with a model from
// the user's data folder, which the app then offers to download; false with a
// remote service or another transcription backend. Set once at start.
bool transcribesOnThisMachine();
void setTranscribesOnThisMachine(bool local);

// The per-user data directory of the application (XDG data home joined with
// the application identifier); empty when the platform cannot tell.
QString appDataDirectory();

} // namespace orvalo::config

namespace orvalo::config {
// Plain http is only acceptable towards this machine: anything else would
// carry tokens and passwords in the clear.
bool isAllowedServiceUrl(const QUrl &url);
} // namespace orvalo::config
