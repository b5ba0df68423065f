#pragma once

namespace service {

// The start scene's advert component as the start-up wait sees it. It reports its progress with
// ZelkorAPI::OnInitializationProgressEvent and sets ZelkorAPI::showAdd when an advert starts.
class IStartupAdvert {
  public:
    virtual ~IStartupAdvert() = default;
    virtual void InitializeAds() = 0;
};

}  // namespace service
