#pragma once

// The numbers of the bridge's wire protocol: what the native side asks of the Java side
// (action codes) and what the Java side answers (answer codes and types). The Java class
// uses the same numbers.

// Action codes sent by the native side. Kind: C fire-and-forget, B with a callback, R query.
struct JavaAction {
    static constexpr int kOpenUrl = 1;                       // C  the link
    static constexpr int kSendEMail = 2;                     // C  to|subject|body|attachment
    static constexpr int kMessageYesNo = 3;                  // B  [title|]message
    static constexpr int kAlbumFolder = 5;                   // R  album name -> folder path
    static constexpr int kMessage = 7;                       // B  [title|]message, tag -1
    static constexpr int kUploadPhoto = 8;                   // C  text|path|title
    static constexpr int kShowBanner = 12;                   // C  type,x,y,w,h,unit,offx,offy
    static constexpr int kHideBanner = 13;                   // C
    static constexpr int kSplashHandOver = 14;               // C  the splash page hands over
    static constexpr int kLeave = 16;                        // C  back key on page 1, menu key
    static constexpr int kAlbumPicture = 17;                 // C  full path of the saved picture
    static constexpr int kVersion = 18;                      // R  -> version text
    static constexpr int kShowMoreGameButton = 19;           // C
    static constexpr int kHideMoreGameButton = 20;           // C
    static constexpr int kUpdateMoreGameData = 21;           // C  folder,flag,appId
    static constexpr int kRatingOnStartup = 22;              // C  title,message,url,flag
    static constexpr int kPromptForRating = 23;              // C  title,message,url,flag
    static constexpr int kMoreGameFolder = 24;               // C  folder
    static constexpr int kMoreGameDialog = 25;               // C  a,b
    static constexpr int kMessage3Button = 27;               // B  title|message|b1[|b2][|b3]
    static constexpr int kFolderFiles = 28;                  // R  folder|suffix -> name|name|
    static constexpr int kAwardDialog = 29;                  // C  a|b
    static constexpr int kCamera = 30;                       // B  text|f1|f2|f3|f4|f5|data
    static constexpr int kChartboost = 31;                   // C  location number
    static constexpr int kBackPressed = 32;                  // R  -> "1" when consumed
    static constexpr int kDeviceType = 33;                   // R  -> device type
    static constexpr int kAlbumSaved = 34;                   // C
    static constexpr int kAdsVisible = 36;                   // R  -> "Y"
    static constexpr int kTemporaryFolder = 40;              // R  -> folder path
    static constexpr int kPrepareFullScreenAds = 41;         // C  unit id
    static constexpr int kShowFullScreenAds = 42;            // C
    static constexpr int kAnalyticsEvent = 43;               // C  name[,value...]
    static constexpr int kStartRecord = 45;                  // B  %f,%f,%f,%c,%f
    static constexpr int kStopRecord = 46;                   // C
    static constexpr int kPlayLastRecord = 47;               // B  %f
    static constexpr int kStopPlaying = 48;                  // C  1/0
    static constexpr int kClearLocalNotifications = 49;      // C
    static constexpr int kAddLocalNotification = 50;         // C  text|seconds|flag|data
    static constexpr int kRewardVideo = 51;                  // C
    static constexpr int kAdsReallyVisible = 57;             // R  -> "Y"
    static constexpr int kForParentDialog = 63;              // C  a|b
    static constexpr int kNetworkAvailable = 64;             // R  -> "Y"
    static constexpr int kStoreName = 78;                    // R  -> store name
    static constexpr int kMoreGameEnabled = 79;              // R  -> "0" when disabled
    static constexpr int kSystemUptime = 80;                 // R  -> decimal integer
    static constexpr int kMoreGameDialogClickCallback = 83;  // C  1/0
    static constexpr int kRateClickCallback = 86;            // C  1/0
    static constexpr int kMoreGameEventCallback = 89;        // C
    static constexpr int kPlayVideo = 90;                    // B  path|text|rect1|rect2
    static constexpr int kShowOfferwall = 92;                // C
    static constexpr int kOfferwallReady = 93;               // R  -> "1"
    static constexpr int kOfferwallRewardOnStartup = 96;     // C
    static constexpr int kChartboostParentControl = 97;      // C
    static constexpr int kAdsSize = 102;                     // R  type letter -> "{w,h}"
    static constexpr int kWifiAvailable = 104;               // R  -> "Y"
    static constexpr int kDeviceOSFullname = 106;            // R
    static constexpr int kVerificationDialog = 108;          // C  n
    static constexpr int kLocalizedString = 114;             // R  key -> text
    static constexpr int kShowSignInButton = 115;            // C
    static constexpr int kHideSignInButton = 116;            // C
    static constexpr int kVibrate = 117;                     // C
    static constexpr int kInterstitialReady = 118;           // R  -> "1"
    static constexpr int kImpactFeedback = 133;              // C  n
    static constexpr int kCrossInterstitial = 135;           // C
    static constexpr int kHasPermission = 6000;              // R  list -> "Y"
    static constexpr int kRequestPermission = 6001;          // C  list; answered by type 6002
};

// Answers of the Java side: the code 15 and the types the bridge handles itself. Any other
// type goes to the pending callback.
struct JavaAnswer {
    static constexpr int kLowMemoryCode = 15;                // any type: drop unused textures
    static constexpr int kEndProgram = 16;
    static constexpr int kNamedEvent = 56;                   // "name,value" dispatched at once
    static constexpr int kRewardVideoStarted = 54;
    static constexpr int kRewardVideoClosed = 55;
    static constexpr int kMoreGameShown = 68;
    static constexpr int kMoreGameClosed = 69;
    static constexpr int kMoreGameSelected = 70;
    static constexpr int kResumeSound = 76;
    static constexpr int kOfferwall = 91;
    static constexpr int kPauseSound = 94;
    static constexpr int kResumeSound2 = 95;
    static constexpr int kInterstitialStarted = 119;
    static constexpr int kInterstitialClosed = 120;
    static constexpr int kInterstitialFailed = 121;
    static constexpr int kAdsClicked = 122;
    static constexpr int kPermissionResult = 6002;
};

// Custom events the bridge dispatches for the answers above.
struct JavaEvent {
    static constexpr const char* kTouchCancel = "_qnGetFreeStartedKTBase";
    static constexpr const char* kRewardVideoStarted = "qnGetFreeStartedNotif";
    static constexpr const char* kRewardVideoClosed = "qnGetFreeClosedNotif";
    static constexpr const char* kMoreGame = "qnMoreGameEvent";
    static constexpr const char* kOfferwall = "qnOfferwallNotifi";
    static constexpr const char* kInterstitialStarted = "qnInterstitialStartedNotif";
    static constexpr const char* kInterstitialClosed = "qnInterstitialClosedNotif";
    static constexpr const char* kInterstitialFailed = "qnInterstitialFailNotif";
    static constexpr const char* kAdsClicked = "qnAdsClick";
    static constexpr const char* kPermission = "qnAndroidPermissionNotif";
};
