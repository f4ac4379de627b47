// What the fallback network's manager (CdAdapterManager) tells the ad controller: the events of
// the adapter's ads, by number, and when the web ad must step aside for an adapter's banner or
// come back. All calls arrive on the main thread.
#pragma once

// The numbers cdAdapterEvent carries.
enum CdAdapterEvent : int {
    CdAdapterEventImpression = 1, // an ad was received and its impression reported
    CdAdapterEventFailed = 2,
    CdAdapterEventClick = 3, // its click reported
    CdAdapterEventResume = 4,
    CdAdapterEventDismissed = 5, // a full-screen ad went away
};

class CdAdapterManagerDelegate {
public:
    virtual ~CdAdapterManagerDelegate() = default;
    virtual void cdAdapterEvent(int event) = 0;
    virtual void hideCadrelleAd() = 0;
    virtual void showCadrelleAd() = 0;
};
