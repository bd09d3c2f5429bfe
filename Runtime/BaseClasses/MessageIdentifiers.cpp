// The engine's message identifiers: name, options, parameter type and script parameter class.
// The order of construction is the registry's order, in which conflicting definitions are met.
#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include "Runtime/BaseClasses/ClassIDs.h"

MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kSendToScripts, kColliderClassID);
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kSendToScripts, kMessageParamCollision);
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kSendToScripts, kMessageParamCollision);
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kSendToScripts, kMessageParamCollision);
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", MessageIdentifier::kSendToScripts, kMessageParamCollision2D);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", MessageIdentifier::kSendToScripts, kMessageParamCollision2D);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", MessageIdentifier::kSendToScripts, kMessageParamCollision2D);
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", MessageIdentifier::kSendToScripts, kCollider2DClassID);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", MessageIdentifier::kSendToScripts, kCollider2DClassID);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", MessageIdentifier::kSendToScripts, kCollider2DClassID);
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, kMessageParamFloat);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParamInt);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts, kGameObjectClassID);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, kMeshClassID);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kLayerChanged("OnLayersChanged", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kNotificationOnly, kMessageParamNone);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, kComponentClassID);
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts, kMessageParamNone);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts, kMessageParamNone);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamNone);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamNone);
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamNone);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamNone);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts, kMessageParamScriptObject);
MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamNone);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions, kMessageParamRootMotion);
MessageIdentifier kAnimatorIK("OnAnimatorIK", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled, kMessageParamInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", MessageIdentifier::kNoOptions, kRigidbody2DClassID);
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::kSendToScripts, kMessageParamNone);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kSendToScripts, kMessageParamInt, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kSendToScripts, kMessageParamInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, kMessageParamInt);
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kSendToScripts, kMessageParamBool);
MessageIdentifier kPlayerFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts, kMessageParamBool);
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts, kMessageParamNone);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts, kMessageParamInt, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParamInt);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", MessageIdentifier::kSendToScripts, kMessageParamInt);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", MessageIdentifier::kNoOptions, kMessageParamNone);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kDontSendToDisabled, kMessageParamVector3);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", MessageIdentifier::kNoOptions, kMessageParamNone);
