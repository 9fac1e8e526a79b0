# Sourced by the play stages' checks: the object banks the power-on loads for
# the stages' soldier kinds and their weapons, the item box and the boss, as
# stageplay's --bank options.
banks="--bank object_SovietSoldier01 --bank object_SovietSoldier02 --bank object_SovietSoldier03
  --bank object_SovietSoldier04 --bank object_SovietSoldier05 --bank object_SovietSoldier06
  --bank object_SovietSoldier08 --bank object_SovietSoldier09 --bank object_AssultRifle01 --bank object_AssultRifle02
  --bank object_MachineGun01 --bank object_Handgun02 --bank object_VSS --bank object_Grenade01
  --bank object_FlameThrower01 --bank object_SoldierCollision --bank object_Item --bank object_SovietSoldier07
  --bank object_SovietSoldier12 --bank object_RPG"
