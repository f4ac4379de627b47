// The page's own "mraid.js": the ad view injects the MRAID object itself, so the file only
// marks the page as an MRAID ad (the ad view looks for a script whose address ends in it).
window.zorvelDemoMraidFile = true;
