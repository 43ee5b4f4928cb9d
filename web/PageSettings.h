#pragma once
// The settings of the game in a web page: settings.json beside the page
// (fetched to /settings.json before main() by packaging/web/PageSettings.pre.js),
// and the bundled stage folder server/ beside the page.

/// Reads /settings.json when there is one (a broken one is named on the
/// console and leaves the defaults) and makes the server/ folder beside the
/// page the stage server used when the settings name none, and the page's own
/// origin the stage service of players' stages when they name none.
void loadPageSettings();
