#pragma once
// The sType of a message: who wrote it to whom.
namespace service {

enum class MessageKind : int {
    ToFamilies = 1,   // the principal to children's families or a whole class
    ToTeachers = 2,   // the principal to teachers
    FromFamily = 3,   // a family to the principal
    FromTeacher = 4,  // a teacher to the principal
};

}  // namespace service
