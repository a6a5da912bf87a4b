#pragma once
// What one row of the activity table records.
namespace service {

enum class ActivityKind : int {
    Flower = 1,          // a teacher gave the child a flower
    TeacherPhoto = 2,    // a teacher uploaded a photo of the child
    TeacherVideo = 3,    // a teacher uploaded a video of the child
    ParentLogin = 5,     // the family signed in
    ParentDownload = 6,  // the family downloaded a photo or video
    ParentUpload = 7,    // the family uploaded a photo
};

}  // namespace service
